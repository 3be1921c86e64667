// The multi-scan crop decoder (see JpegMultiScanCrop.h). The file's markers are walked once
// without decoding anything, to find its scans and the table segments between them. Each scan
// then gets a libjpeg decompressor of its own that reads the file's headers, the segments before
// that scan and the scan itself: libjpeg keeps all the entropy decoding, the table handling and
// its checks, and reports the same errors as a whole decode. libjpeg keeps the coefficients of
// such a picture in "virtual arrays", which it asks its memory manager for; every decompressor
// here is handed, instead, views into one ring of MCU rows, so the scans decode each row in turn
// and the output decompressor reads the rows as they are finished.
#include "platform/graphics/JpegMultiScanCrop.h"

#include "platform/graphics/JpegByteReader.h"
#include "platform/graphics/JpegDecodingSteps.h"
#include "platform/graphics/JpegErrors.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/RunServices.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace kv {

namespace {

constexpr std::size_t MaximumHeaderBytes = std::size_t(4) << 20;

constexpr std::uint8_t MarkerSOF0 = 0xC0, MarkerSOF1 = 0xC1, MarkerSOF2 = 0xC2, MarkerDHT = 0xC4;
constexpr std::uint8_t MarkerDAC = 0xCC, MarkerRST0 = 0xD0, MarkerRST7 = 0xD7, MarkerSOI = 0xD8;
constexpr std::uint8_t MarkerEOI = 0xD9, MarkerSOS = 0xDA;

// Work on a file is bounded by its size: a scan costs libjpeg a little for every block it covers
// even when the file spends almost no bytes on it (runs of empty blocks), so a few megabytes can
// declare scans over billions of blocks. Real files stay far below this many block decodes.
constexpr std::uint64_t FloorBlockDecodes = 100'000'000;
constexpr std::uint64_t BlockDecodesPerFileByte = 16;

// MCU rows the ring holds: block smoothing reads two rows above and up to three below the row it
// shows (AccessRingArray).
constexpr JDIMENSION RingRows = 7;

// The scans' decompressors read the file through buffers of this size.
constexpr std::size_t ScanBufferSize = 16 * 1024;

struct FrameComponent {
    int id = 0;
    int h = 1;
    int v = 1;
};

struct ScanPlace {
    std::uint64_t offset = 0; // of the scan's SOS marker in the file
    std::size_t segmentsBefore = 0; // bytes of `FileLayout::segments` that come before it
    std::vector<int> componentIds;
};

// What walking the markers found.
struct FileLayout {
    std::vector<std::uint8_t> prefix; // from SOI up to the first scan's SOS marker
    std::vector<std::uint8_t> firstScanHeader; // the first SOS segment, marker included
    std::vector<std::uint8_t> segments; // the segments between scans but the SOS ones, in order
    std::vector<ScanPlace> scans;
    bool frameSeen = false;
    bool progressive = false;
    int width = 0;
    int height = 0;
    std::vector<FrameComponent> components;
};

// Passes over entropy-coded data: returns the code of the next marker that ends it (not a
// restart marker, stuffing or fill), or -1 at the end of the data.
int SkipEntropyCodedData(ByteReader& reader)
{
    for (;;) {
        const std::span<const std::uint8_t> data = reader.Available();
        if (data.empty())
            return -1;
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0xFF, data.size()));
        if (!found) {
            reader.Advance(data.size());
            continue;
        }
        reader.Advance(std::size_t(found - data.data()) + 1);
        std::uint8_t code = 0xFF;
        while (code == 0xFF)
            if (!reader.Next(code))
                return -1;
        if (code != 0x00 && (code < MarkerRST0 || code > MarkerRST7))
            return code;
    }
}

bool ReadFrame(const std::uint8_t* payload, std::size_t length, std::uint8_t marker, FileLayout& layout)
{
    if (layout.frameSeen || length < 6 || payload[0] != 8)
        return false;
    layout.frameSeen = true;
    layout.progressive = marker == MarkerSOF2;
    layout.height = payload[1] << 8 | payload[2];
    layout.width = payload[3] << 8 | payload[4];
    const int count = payload[5];
    if (count < 1 || count > 4 || length != 6 + 3 * std::size_t(count) || layout.width == 0
        || layout.height == 0)
        return false;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t* entry = payload + 6 + 3 * c;
        const FrameComponent component {entry[0], entry[1] >> 4, entry[1] & 15};
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
            return false;
        layout.components.push_back(component);
    }
    return true;
}

// Walks the markers from SOI to EOI (or the end of the data). False for anything this decoder
// leaves to the whole decode: no Huffman-coded 8-bit frame, or a marker out of the ordinary
// (libjpeg then deals with it as it does). Stops once there are more scans than allowed.
bool ReadLayout(ByteReader& reader, FileLayout& layout)
{
    std::uint8_t first = 0, second = 0;
    if (!reader.Next(first) || !reader.Next(second) || first != 0xFF || second != MarkerSOI)
        return false;
    layout.prefix = {0xFF, MarkerSOI};
    int pending = -1; // a marker code already read, with its offset
    std::uint64_t pendingOffset = 0;
    for (;;) {
        int marker = pending;
        std::uint64_t markerOffset = pendingOffset;
        pending = -1;
        if (marker < 0) {
            std::uint8_t byte = 0;
            if (!reader.Next(byte))
                return !layout.scans.empty();
            if (byte != 0xFF)
                return false;
            std::uint8_t code = 0xFF;
            while (code == 0xFF)
                if (!reader.Next(code))
                    return !layout.scans.empty();
            marker = code;
            markerOffset = reader.Position() - 2;
        }
        if (marker == MarkerEOI)
            return !layout.scans.empty();
        if (marker < MarkerSOF0 || marker == MarkerSOI || (marker >= MarkerRST0 && marker <= MarkerRST7))
            return false;
        std::uint8_t lengthHigh = 0, lengthLow = 0;
        if (!reader.Next(lengthHigh) || !reader.Next(lengthLow))
            return false;
        const std::size_t length = std::size_t(lengthHigh) << 8 | lengthLow;
        if (length < 2 || layout.prefix.size() + layout.segments.size() + length + 2 > MaximumHeaderBytes)
            return false;
        std::vector<std::uint8_t> segment {0xFF, std::uint8_t(marker), lengthHigh, lengthLow};
        segment.resize(length + 2);
        for (std::size_t i = 4; i < segment.size(); ++i)
            if (!reader.Next(segment[i]))
                return false;
        const std::uint8_t* payload = segment.data() + 4;
        const std::size_t payloadLength = length - 2;

        if (marker == MarkerSOF0 || marker == MarkerSOF1 || marker == MarkerSOF2) {
            if (!ReadFrame(payload, payloadLength, std::uint8_t(marker), layout))
                return false;
        } else if (marker >= 0xC3 && marker <= 0xCF && marker != MarkerDHT && marker != MarkerDAC) {
            return false; // lossless, hierarchical or arithmetic-coded
        } else if (marker == MarkerSOS) {
            if (!layout.frameSeen || payloadLength < 1 || payloadLength < 1 + 2 * std::size_t(payload[0]))
                return false;
            ScanPlace scan {markerOffset, layout.segments.size(), {}};
            for (int i = 0; i < payload[0]; ++i)
                scan.componentIds.push_back(payload[1 + 2 * i]);
            if (layout.scans.empty())
                layout.firstScanHeader = segment;
            layout.scans.push_back(std::move(scan));
            if (layout.scans.size() > std::size_t(MaximumJpegScans))
                return true;
            pending = SkipEntropyCodedData(reader);
            if (pending < 0)
                return true; // the data end inside the scan
            pendingOffset = reader.Position() - 2;
            continue;
        }
        auto& to = layout.scans.empty() ? layout.prefix : layout.segments;
        to.insert(to.end(), segment.begin(), segment.end());
    }
}

const FrameComponent* FindComponent(const FileLayout& layout, int id)
{
    for (const FrameComponent& component : layout.components)
        if (component.id == id)
            return &component;
    return nullptr;
}

// A picture for this decoder: progressive, or sequential with every scan holding only some of
// the components (a scan holding all of them would be a picture of one scan to libjpeg).
bool DecodesInSeveralScans(const FileLayout& layout)
{
    if (layout.progressive)
        return true;
    if (layout.scans.size() < 2)
        return false;
    for (const ScanPlace& scan : layout.scans)
        if (scan.componentIds.size() >= layout.components.size())
            return false;
    return true;
}

int MaxH(const FileLayout& layout)
{
    int most = 1;
    for (const FrameComponent& component : layout.components)
        most = std::max(most, component.h);
    return most;
}
int MaxV(const FileLayout& layout)
{
    int most = 1;
    for (const FrameComponent& component : layout.components)
        most = std::max(most, component.v);
    return most;
}

std::uint64_t DivideRoundingUp(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

// A component's size in blocks, as libjpeg computes it.
std::uint64_t BlocksWide(const FileLayout& layout, const FrameComponent& component)
{
    return DivideRoundingUp(DivideRoundingUp(std::uint64_t(layout.width) * component.h, MaxH(layout)), 8);
}
std::uint64_t BlocksHigh(const FileLayout& layout, const FrameComponent& component)
{
    return DivideRoundingUp(DivideRoundingUp(std::uint64_t(layout.height) * component.v, MaxV(layout)), 8);
}

// The MCU rows decoded for a region ending at `bottom`: its own, the one below for upsampling
// and two more for block smoothing.
std::uint64_t RowsToDecode(const FileLayout& layout, int bottom)
{
    const std::uint64_t mcuRows
        = DivideRoundingUp(std::uint64_t(layout.height), 8 * std::uint64_t(MaxV(layout)));
    return std::min(mcuRows, std::uint64_t(bottom - 1) / (8 * std::uint64_t(MaxV(layout))) + 4);
}

std::uint64_t BlockDecodes(const FileLayout& layout, int bottom)
{
    const std::uint64_t rows = RowsToDecode(layout, bottom);
    std::uint64_t decodes = 0;
    for (const ScanPlace& scan : layout.scans)
        for (int id : scan.componentIds)
            if (const FrameComponent* component = FindComponent(layout, id))
                decodes += BlocksWide(layout, *component)
                    * std::min(BlocksHigh(layout, *component), rows * std::uint64_t(component->v));
    return decodes;
}

[[noreturn]] void RaiseTooManyScans(const std::string& detail)
{
    throw Exception(JpegErrorText(JpegErrorTooManyScans), detail);
}

// libjpeg's source manager over pieces read one after another: bytes in memory, a file from an
// offset to its end, or a run of zero bytes. After the last piece, as libjpeg's memory source
// does, an inserted end-of-image marker.
struct Piece {
    std::span<const std::uint8_t> bytes;
    const ReadOnlyFile* file = nullptr;
    std::uint64_t fileOffset = 0;
    std::uint64_t zeros = 0;
};

struct PieceSource {
    jpeg_source_mgr manager {}; // first, so that the library's pointer is also one to the whole
    std::vector<Piece> pieces;
    std::size_t current = 0;
    std::vector<JOCTET> buffer;
};

void StartPieces(j_decompress_ptr) { }
void EndPieces(j_decompress_ptr) { }

const JOCTET EndOfImage[] = {0xFF, MarkerEOI};

void Give(jpeg_source_mgr& manager, const JOCTET* bytes, std::size_t count)
{
    manager.next_input_byte = bytes;
    manager.bytes_in_buffer = count;
}

boolean FillFromPieces(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<PieceSource*>(info->src);
    while (source->current < source->pieces.size()) {
        Piece& piece = source->pieces[source->current];
        if (piece.file) {
            std::size_t count = 0;
            bool failed = false;
            try {
                count = piece.file->ReadAt(piece.fileOffset, std::span(source->buffer));
            } catch (...) {
                failed = true; // the long jump must not leave a handler
            }
            if (failed)
                ERREXIT(info, JERR_FILE_READ);
            PauseInLongWork();
            if (count > 0) {
                piece.fileOffset += count;
                Give(source->manager, source->buffer.data(), count);
                return TRUE;
            }
            ++source->current;
        } else if (piece.zeros > 0) {
            const std::size_t count
                = std::size_t(std::min<std::uint64_t>(piece.zeros, source->buffer.size()));
            std::fill_n(source->buffer.begin(), count, JOCTET(0));
            piece.zeros -= count;
            if (piece.zeros == 0)
                ++source->current;
            Give(source->manager, source->buffer.data(), count);
            return TRUE;
        } else {
            ++source->current;
            if (!piece.bytes.empty()) {
                Give(source->manager, piece.bytes.data(), piece.bytes.size());
                return TRUE;
            }
        }
    }
    WARNMS(info, JWRN_JPEG_EOF);
    Give(source->manager, EndOfImage, sizeof EndOfImage);
    return TRUE;
}

void SkipInPieces(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& manager = *info->src;
    while (count > long(manager.bytes_in_buffer)) {
        count -= long(manager.bytes_in_buffer);
        manager.bytes_in_buffer = 0;
        FillFromPieces(info);
    }
    if (count > 0) {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= std::size_t(count);
    }
}

void UsePieces(jpeg_decompress_struct& info, PieceSource& source)
{
    source.manager.init_source = StartPieces;
    source.manager.fill_input_buffer = FillFromPieces;
    source.manager.skip_input_data = SkipInPieces;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = EndPieces;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info.src = &source.manager;
}

// One component's rows of coefficients in the ring: RingRows MCU rows of v block rows each.
struct RingComponent {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION v = 1;
    std::unique_ptr<JBLOCK[]> blocks;
    std::vector<JBLOCKROW> rows; // every block row of the ring, in order
    std::vector<JBLOCKROW> view; // the rows last handed to the output, as it asked for them
};

struct Ring {
    std::vector<RingComponent> components;
    JDIMENSION totalRows = 0; // MCU rows of the picture
    JDIMENSION decodedRows = 0; // MCU rows that every scan has decoded
    std::vector<j_decompress_ptr> scans;
    JpegErrors* errors = nullptr;
};

// The long jump that leaves the rest to the whole decode.
constexpr int FallBackCode = -1;

// What a decompressor's client_data points to.
struct RingClient {
    Ring* ring = nullptr;
    bool output = false;
    int requested = 0; // coefficient arrays asked for so far: one per component, in order
};

// The handle libjpeg gets for a coefficient array (it never looks inside).
struct RingArray {
    int component;
};

jvirt_barray_ptr RequestRingArray(
    j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow, JDIMENSION, JDIMENSION)
{
    auto& client = *static_cast<RingClient*>(info->client_data);
    const int component = client.requested++;
    if (component >= int(client.ring->components.size())
        || client.ring->components[std::size_t(component)].blocksPerRow != blocksPerRow)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    auto* array = static_cast<RingArray*>((*info->mem->alloc_small)(info, pool, sizeof(RingArray)));
    array->component = component;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

// Every scan decodes the next MCU row, in the file's order (a refinement scan builds on those
// before it), until `last` is decoded.
void DecodeThrough(j_common_ptr info, Ring& ring, JDIMENSION last)
{
    while (ring.decodedRows <= last) {
        if (ring.decodedRows >= ring.totalRows)
            ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
        const JDIMENSION slot = ring.decodedRows % RingRows;
        for (RingComponent& component : ring.components)
            std::memset(static_cast<void*>(
                            &component.blocks[std::size_t(slot * component.v * component.blocksPerRow)]),
                0, sizeof(JBLOCK) * component.v * component.blocksPerRow);
        for (j_decompress_ptr scan : ring.scans) {
            const int result = jpeg_consume_input(scan);
            if (result != JPEG_ROW_COMPLETED && result != JPEG_SCAN_COMPLETED)
                ERREXIT1(info, JERR_BAD_STATE, result);
        }
        ++ring.decodedRows;
        if (ring.errors->dataMissing) {
            ring.errors->code = FallBackCode;
            std::longjmp(ring.errors->jump, 1);
        }
        // A refinement scan's bytes hold far more work than a first scan's: the reading of its
        // pieces alone would hand the page its thread too seldom.
        PauseInLongWork();
    }
}

JBLOCKARRAY AccessRingArray(
    j_common_ptr info, jvirt_barray_ptr handle, JDIMENSION startRow, JDIMENSION count, boolean writable)
{
    auto& client = *static_cast<RingClient*>(info->client_data);
    Ring& ring = *client.ring;
    RingComponent& component = ring.components[std::size_t(reinterpret_cast<RingArray*>(handle)->component)];
    const JDIMENSION v = component.v;
    if (count == 0 || count > RingRows * v)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    const JDIMENSION first = startRow / v;
    if (!client.output) {
        // A scan's decompressor writes the row that is being decoded.
        if (!writable || startRow % v != 0 || count > v || first != ring.decodedRows)
            ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
        return &component.rows[std::size_t(first % RingRows * v)];
    }
    if (writable) // the output's stand-in scan, whose zero bits write nothing
        return &component.rows[std::size_t(first % RingRows * v)];
    // Block smoothing of a component of one block row per MCU row reads one row more than it
    // asks for (libjpeg's own array holds the whole picture), so the view holds one MCU row more.
    const JDIMENSION end = startRow + count;
    const JDIMENSION extra = end < ring.totalRows * v ? std::min(v, ring.totalRows * v - end) : 0;
    DecodeThrough(info, ring, (startRow + count + extra - 1) / v);
    if (first + RingRows < ring.decodedRows)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    for (JDIMENSION i = 0; i < count + extra; ++i) {
        const JDIMENSION row = startRow + i;
        component.view[i] = component.rows[std::size_t(row / v % RingRows * v + row % v)];
    }
    return component.view.data();
}

void UseRing(jpeg_decompress_struct& info, RingClient& client)
{
    info.client_data = &client;
    info.mem->request_virt_barray = RequestRingArray;
    info.mem->access_virt_barray = AccessRingArray;
}

// A decompressor with its source: one per scan, and the output's.
struct RingDecompressor {
    explicit RingDecompressor(JpegErrors& errors) { info.err = &errors.manager; }
    ~RingDecompressor() { jpeg_destroy_decompress(&info); }
    RingDecompressor(const RingDecompressor&) = delete;
    RingDecompressor& operator=(const RingDecompressor&) = delete;

    jpeg_decompress_struct info {};
    PieceSource source;
    RingClient client;
    // What the scan's header says, once read.
    int components = 0;
    std::array<int, MAX_COMPS_IN_SCAN> componentIndex {};
    int ss = 0, se = 0, ah = 0, al = 0;
};

enum class Outcome { Decoded, NotForThisDecoder, Failed, FallBack };

// The guarded steps: nothing with a destructor lives in them, and nothing in them throws.

[[nodiscard]] bool ReadOutputHeaderGuarded(JpegErrors& errors, RingDecompressor& output)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&output.info);
    UsePieces(output.info, output.source);
    jpeg_read_header(&output.info, TRUE);
    // The stand-in scan has no restart markers.
    output.info.restart_interval = 0;
    return true;
}

void StartScanDecompressor(RingDecompressor& scan)
{
    jpeg_decompress_struct& info = scan.info;
    jpeg_create_decompress(&info);
    UsePieces(info, scan.source);
    jpeg_read_header(&info, TRUE);
    scan.components = info.comps_in_scan;
    for (int i = 0; i < info.comps_in_scan; ++i)
        scan.componentIndex[std::size_t(i)] = info.cur_comp_info[i]->component_index;
    scan.ss = info.Ss;
    scan.se = info.Se;
    scan.ah = info.Ah;
    scan.al = info.Al;
    if (!jpeg_has_multiple_scans(&info))
        return;
    // Its pixels are never read: a small output keeps its buffers small. (At 1/8, libjpeg's
    // sequential decoder would drop the AC coefficients.)
    info.buffered_image = TRUE;
    info.scale_num = 1;
    info.scale_denom = 4;
    info.do_fancy_upsampling = FALSE;
    UseRing(info, scan.client);
    jpeg_start_decompress(&info);
}

// libjpeg's record of how far each coefficient is known (coef_bits, the current half and the
// one before the last scan of the component), as reading every scan would leave it.
void ReplayProgression(
    jpeg_decompress_struct& output, const std::vector<std::unique_ptr<RingDecompressor>>& scans)
{
    const int components = output.num_components;
    for (int c = 0; c < 2 * components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            output.coef_bits[c][k] = c < components ? -1 : 0;
    for (std::size_t s = 0; s < scans.size(); ++s) {
        const RingDecompressor& scan = *scans[s];
        for (int i = 0; i < scan.components; ++i) {
            int* current = output.coef_bits[scan.componentIndex[std::size_t(i)]];
            int* previous = output.coef_bits[scan.componentIndex[std::size_t(i)] + components];
            for (int k = std::min(scan.ss, 1); k <= std::max(scan.se, 9); ++k)
                previous[k] = s > 0 ? current[k] : 0;
            for (int k = scan.ss; k <= scan.se; ++k)
                current[k] = scan.al;
        }
    }
}

// Each component's quantization table as libjpeg keeps it: the one in force at the first scan
// that holds the component; none for a component that no scan holds.
void LatchQuantTables(
    jpeg_decompress_struct& output, const std::vector<std::unique_ptr<RingDecompressor>>& scans)
{
    for (int c = 0; c < output.num_components; ++c) {
        const JQUANT_TBL* latched = nullptr;
        for (const auto& scan : scans) {
            const int* start = scan->componentIndex.data();
            if (std::find(start, start + scan->components, c) != start + scan->components) {
                latched = scan->info.comp_info[c].quant_table;
                break;
            }
        }
        jpeg_component_info& component = output.comp_info[c];
        if (!latched) {
            component.quant_table = nullptr;
            continue;
        }
        if (!component.quant_table)
            component.quant_table = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&output));
        std::copy(
            std::begin(latched->quantval), std::end(latched->quantval), component.quant_table->quantval);
    }
}

[[nodiscard]] Outcome DecodeGuarded(JpegErrors& errors, RingDecompressor& output,
    const std::vector<std::unique_ptr<RingDecompressor>>& scans, const TRect& region, std::uint64_t fileSize,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    if (setjmp(errors.jump))
        return errors.code == FallBackCode ? Outcome::FallBack : Outcome::Failed;
    for (const auto& scan : scans) {
        StartScanDecompressor(*scan);
        if (!jpeg_has_multiple_scans(&scan->info))
            return Outcome::NotForThisDecoder;
    }
    jpeg_decompress_struct& info = output.info;
    ChooseDecodingSettings(info, region, fileSize);
    info.buffered_image = TRUE;
    UseRing(info, output.client);
    jpeg_start_decompress(&info);
    // The stand-in scan: it leaves libjpeg's input at the end of the picture, every row read (a
    // bit a block of the whole picture, so the page may get its thread between rows).
    for (JDIMENSION calls = 0; jpeg_consume_input(&info) != JPEG_REACHED_EOI; ++calls) {
        if (calls > info.total_iMCU_rows + 2)
            ERREXIT(&info, JERR_BAD_VIRTUAL_ACCESS);
        PauseInLongWork();
    }
    errors.dataMissing = false; // the stand-in scan's data end on purpose
    if (info.progressive_mode)
        ReplayProgression(info, scans);
    LatchQuantTables(info, scans);
    info.input_scan_number = int(scans.size());
    jpeg_start_output(&info, int(scans.size()));
    if (info.quantize_colors)
        ReadQuantizedRows(info, region, destination, destinationStride);
    else
        ReadCroppedRows(info, region, destination, destinationStride);
    jpeg_abort_decompress(&info);
    return Outcome::Decoded;
}

// The scan that the output decompressor reads in place of the file's: for a progressive picture
// a refinement of the first component's DC coefficients with all bits zero, which changes no
// coefficient, needs no table and spends one bit a block. Its data run out only after the rows
// that are shown, so libjpeg takes those rows for complete (its last good row). A sequential
// picture needs no such care: the file's first scan header, without data.
std::vector<std::uint8_t> StandInScan(const FileLayout& layout)
{
    if (!layout.progressive)
        return layout.firstScanHeader;
    return {0xFF, MarkerSOS, 0x00, 0x08, 0x01, std::uint8_t(layout.components[0].id), 0x00, 0x00, 0x00, 0x10};
}

std::uint64_t StandInZeros(const FileLayout& layout, int bottom)
{
    if (!layout.progressive)
        return 0;
    const FrameComponent& component = layout.components[0];
    const std::uint64_t rows
        = std::min(BlocksHigh(layout, component), RowsToDecode(layout, bottom) * component.v);
    return DivideRoundingUp(BlocksWide(layout, component) * rows, 8) + 1;
}

template <typename Input> Piece RestOfInput(const Input& input, std::uint64_t offset)
{
    if constexpr (std::is_same_v<Input, std::span<const std::uint8_t>>)
        return {input.subspan(std::size_t(offset))};
    else
        return {{}, &input, offset};
}

template <typename Input>
std::optional<bool> Decode(
    const Input& input, const TRect& region, std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    if (region.IsEmpty())
        return std::nullopt;
    ByteReader reader(input);
    FileLayout layout;
    if (!ReadLayout(reader, layout))
        return std::nullopt;
    if (layout.scans.size() > std::size_t(MaximumJpegScans))
        RaiseTooManyScans(FormatText("more than %d scans", {MaximumJpegScans}));
    // Segments after the last scan are read by no scan here, but by libjpeg's whole decode,
    // which may refuse them: such files (no encoder writes them) keep the whole decode.
    if (!DecodesInSeveralScans(layout) || layout.segments.size() > layout.scans.back().segmentsBefore
        || (region.left == 0 && region.top == 0 && region.right == layout.width
            && region.bottom == layout.height))
        return std::nullopt;
    const std::uint64_t fileSize = reader.Size();
    // Scans over more blocks than the file can describe are left to the whole decode, which
    // refuses the memory for them.
    if (BlockDecodes(layout, region.bottom) > FloorBlockDecodes + BlockDecodesPerFileByte * fileSize)
        return std::nullopt;

    JpegErrors errors;
    UseJpegErrors(errors);
    const std::vector<std::uint8_t> standIn = StandInScan(layout);
    RingDecompressor output(errors);
    output.source.pieces = {{layout.prefix}, {standIn}, {{}, nullptr, 0, StandInZeros(layout, region.bottom)},
        {std::span<const std::uint8_t>(EndOfImage)}};
    output.source.buffer.resize(ScanBufferSize);
    if (!ReadOutputHeaderGuarded(errors, output))
        throw JpegException(reinterpret_cast<j_common_ptr>(&output.info));
    const jpeg_decompress_struct& header = output.info;
    if (int(header.image_width) != layout.width || int(header.image_height) != layout.height)
        return std::nullopt;

    Ring ring;
    ring.errors = &errors;
    ring.totalRows = header.total_iMCU_rows;
    for (int c = 0; c < header.num_components; ++c) {
        const jpeg_component_info& info = header.comp_info[c];
        RingComponent component;
        component.blocksPerRow = JDIMENSION(DivideRoundingUp(info.width_in_blocks, info.h_samp_factor))
            * JDIMENSION(info.h_samp_factor);
        component.v = JDIMENSION(info.v_samp_factor);
        component.blocks.reset(new JBLOCK[std::size_t(RingRows * component.v * component.blocksPerRow)]());
        for (JDIMENSION row = 0; row < RingRows * component.v; ++row)
            component.rows.push_back(&component.blocks[std::size_t(row * component.blocksPerRow)]);
        component.view.resize(component.rows.size());
        ring.components.push_back(std::move(component));
    }
    output.client.ring = &ring;
    output.client.output = true;

    std::vector<std::unique_ptr<RingDecompressor>> scans;
    for (const ScanPlace& place : layout.scans) {
        auto scan = std::make_unique<RingDecompressor>(errors);
        scan->source.pieces = {{layout.prefix}, {std::span(layout.segments).first(place.segmentsBefore)},
            RestOfInput(input, place.offset)};
        scan->source.buffer.resize(ScanBufferSize);
        scan->client.ring = &ring;
        ring.scans.push_back(&scan->info);
        scans.push_back(std::move(scan));
    }

    switch (DecodeGuarded(errors, output, scans, region, fileSize, destination, destinationStride)) {
    case Outcome::Decoded:
        return false;
    case Outcome::Failed:
        throw JpegException(reinterpret_cast<j_common_ptr>(&output.info));
    case Outcome::NotForThisDecoder:
    case Outcome::FallBack:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<bool> DecodeMultiScanCrop(std::span<const std::uint8_t> bytes, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    return Decode(bytes, region, destination, destinationStride);
}

std::optional<bool> DecodeMultiScanCrop(const ReadOnlyFile& file, const TRect& region,
    std::uint32_t* destination, std::ptrdiff_t destinationStride)
{
    return Decode(file, region, destination, destinationStride);
}

} // namespace kv
