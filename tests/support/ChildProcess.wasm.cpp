// The WebAssembly half of ChildProcess.h, for test programs running under node: node's
// child_process.spawnSync starts the program and waits for it, so the child has ended when the
// constructor returns (tests that start several programs at once run them one after another). A
// WebAssembly program's loader (a name ending in .js, or a file that is neither an ELF program
// nor a script: the loader copied or linked under another name) runs under this same node.
#include "support/ChildProcess.h"

#include <emscripten.h>

namespace kv::test {

namespace {

// Runs the program; `request` is a JSON text of ChildProcessOptions' fields. Returns the exit
// status, -1 when a signal ended it (its name in `ending`), -2 when it could not be started
// (the reason in `ending`). `pid` receives the process id.
// clang-format off
EM_JS(int, KelvaneSpawnSync, (const char* request, char* ending, int endingSize, int* pid), {
    var options = JSON.parse(UTF8ToString(request));
    var fs = require('fs');
    var childProcess = require('child_process');
    var program = options.program;
    var args = options.arguments;
    var where = require('path').resolve(options.workingFolder || '.', program);
    function startsWith(magic) {
        try {
            var fd = fs.openSync(where, 'r');
            var head = Buffer.alloc(magic.length);
            var count = fs.readSync(fd, head, 0, magic.length, 0);
            fs.closeSync(fd);
            return count == magic.length && head.toString('latin1') == magic;
        } catch (e) {
            return false;
        }
    }
    var isLoader = program.endsWith('.js')
        || (fs.existsSync(where) && !startsWith(String.fromCharCode(127) + 'ELF') && !startsWith('#!'));
    if (isLoader) {
        args = process.execArgv.concat([program], args);
        program = process.execPath;
    }
    var stdio = ['ignore', 'ignore', 'ignore'];
    var opened = [];
    try {
        if (options.outputFile)
            opened.push(stdio[1] = fs.openSync(options.outputFile, 'w'));
        if (options.errorFile)
            opened.push(stdio[2] = fs.openSync(options.errorFile, 'w'));
        var env = process.env;
        if (options.environment) {
            env = {};
            options.environment.forEach(function(entry) {
                var equals = entry.indexOf('=');
                env[entry.substring(0, equals)] = entry.substring(equals + 1);
            });
        }
        var result = childProcess.spawnSync(program, args,
            {cwd: options.workingFolder || undefined, env: env, stdio: stdio});
        HEAP32[pid >> 2] = result.pid || 0;
        if (result.error) {
            stringToUTF8(String(result.error.message), ending, endingSize);
            return -2;
        }
        if (result.status == null) {
            stringToUTF8('signal ' + result.signal, ending, endingSize);
            return -1;
        }
        return result.status;
    } catch (e) {
        stringToUTF8(String(e.message), ending, endingSize);
        return -2;
    } finally {
        opened.forEach(function(fd) { fs.closeSync(fd); });
    }
});
// clang-format on

std::string JsonText(const std::string& text)
{
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[byte >> 4];
            json += hex[byte & 15];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonList(const std::vector<std::string>& texts)
{
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + JsonText(text);
    return json + "]";
}

} // namespace

ChildProcess::ChildProcess(const ChildProcessOptions& options)
{
    std::string request = "{\"program\":" + JsonText(options.program) + ",\"arguments\":"
        + JsonList(options.arguments) + ",\"workingFolder\":" + JsonText(options.workingFolder.string())
        + ",\"outputFile\":" + JsonText(options.outputFile.string())
        + ",\"errorFile\":" + JsonText(options.errorFile.string());
    if (options.environment)
        request += ",\"environment\":" + JsonList(*options.environment);
    request += "}";
    char ending[512] = {};
    int pid = 0;
    const int status = KelvaneSpawnSync(request.c_str(), ending, int(sizeof ending), &pid);
    m_started = status != -2;
    m_ending = ending;
    if (status >= 0) {
        m_status = status;
        m_ending = "exit status " + std::to_string(status);
    }
    m_process = pid;
}

std::uint32_t ChildProcess::ProcessId() const
{
    return std::uint32_t(m_process);
}

// A run under node has ended when the constructor returns.
std::optional<int> ChildProcess::WaitAtMost(int)
{
    return Wait();
}

std::optional<int> ChildProcess::Wait()
{
    m_process = 0;
    return m_status;
}

} // namespace kv::test
