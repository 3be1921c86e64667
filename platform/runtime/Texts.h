// Every text the user can see, once, spelled exactly as the system words it, stored as UTF-8.
// Patterns take their arguments through FormatText (%s, %d).
#pragma once

namespace kv::Texts {

// Application and main window.
inline constexpr const char* ApplicationTitle = "Kelvane";

// Dialogs.
inline constexpr const char* DropPrompt = "アイコン（実行ファイル）上に画像ファイルをドロップしてください。";
inline constexpr const char* InfoQuestion = "インフォメーションを参照しますか？";
inline constexpr const char* ConfirmationCaption = "確認";
inline constexpr const char* ButtonOk = "OK";
inline constexpr const char* ButtonYes = "はい(&Y)";
inline constexpr const char* ButtonNo = "いいえ(&N)";
inline constexpr const char* ButtonCancel = "キャンセル";
inline constexpr const char* WarningCaption = "警告";
inline constexpr const char* ErrorCaption = "エラー";
inline constexpr const char* InformationCaption = "情報";

// Output. The tilde is U+FF5E FULLWIDTH TILDE, the character code page 932 stores as 0x81 0x60.
inline constexpr const char* OutputPrefix = "Tessaro(OS9) ～ ";
inline constexpr const char* CompletionSuffix = " のTessaro形式で保存しました。";

// Dropped files that cannot be framed. Each ends so that the error box adds no full stop of its
// own after a closing bracket. The second %s is the formats Kelvane reads (PictureFormats.h).
inline constexpr const char* DroppedFileNotFound = "ファイル %s が見つかりません";
inline constexpr const char* DroppedFolder
    = "%s はフォルダーです (Kelvane が扱えるのは %s の画像ファイルです)";
inline constexpr const char* DroppedFileNotAPicture
    = "ファイル %s は Kelvane が読める画像ではありません (Kelvane が扱えるのは %s の画像です)";

// Several pictures at once: the one box at the end of the run.
inline constexpr const char* SeveralSaved = "%d 個の画像をTessaro形式で保存しました。";
inline constexpr const char* SeveralSkipped = "%d 個のファイルは保存しませんでした。";
inline constexpr const char* SeveralSavedHeading = "保存したファイル:";
inline constexpr const char* SeveralSkippedHeading = "保存しなかったファイル:";
inline constexpr const char* SeveralSavedLine = "%s (%d x %d)";
inline constexpr const char* SeveralSkippedLine = "%s (%s)";
inline constexpr const char* SkippedNotFound = "見つかりません";
inline constexpr const char* SkippedFolder = "フォルダーです";
inline constexpr const char* SkippedNotAPicture = "Kelvane が読める画像ではありません";
// An empty picture file, or one whose data end or are damaged inside the part that is framed.
inline constexpr const char* PictureIncomplete = "画像のデータが途中で終わっているか、壊れています";
inline constexpr const char* SeveralNoneSaved = "画像は 1 つも保存しませんでした。";
inline constexpr const char* SeveralMore = "(ほか %d 件)";
// A later picture of the run whose frame would take the name of one saved earlier in it.
inline constexpr const char* SkippedSameOutput = "%s は %s から保存したばかりです";
inline constexpr const char* SkippedWindowClosed = "ウィンドウが閉じられたので中止しました";

// Errors raised by the platform.
// No browser or opener of the desktop could open the information page (or a web address).
inline constexpr const char* AddressCannotOpen
    = "インフォメーションのページを開けませんでした。ブラウザーで %s を開いてください";
// Text in the client area needs a font: none is installed, or its file cannot be read.
inline constexpr const char* FontMissing
    = "日本語のフォントが見つかりません (ＭＳ Ｐゴシック、IPAPGothic など)";
inline constexpr const char* FontUnreadable = "フォント %s を読み込めません";
inline constexpr const char* FileCannotOpen = "ファイル %s は開けません";
inline constexpr const char* FileCannotCreate = "ファイル %s を作成できません";
// A file another program keeps from being replaced; ends in a bracket, so no full stop follows.
inline constexpr const char* FileCannotCreateBecause = "ファイル %s を作成できません (%s)";
inline constexpr const char* ReasonFileInUse = "別のプログラムがこのファイルを使用しています";
inline constexpr const char* ReasonAccessDenied = "アクセスが拒否されました";
inline constexpr const char* InvalidBitmap = "ビットマップイメージが不正です";
inline constexpr const char* SystemError = "システムエラー。コード：%d.\n%s";
inline constexpr const char* StreamReadError = "ストリームからの読み込みエラー";
inline constexpr const char* JpegError = "JPEG エラー #%d";
inline constexpr const char* ResourceNotFound = "%s リソースが見つかりません";
inline constexpr const char* ReadingError = "%s%s%s の読み込み中のエラー : %s";
inline constexpr const char* NoTimers = "タイマーを取得できません";
inline constexpr const char* InvalidInteger = "'%s' は有効な整数値ではありません";
inline constexpr const char* UnknownPictureExtension = "不明な拡張子のピクチャファイルです (.%s)";
inline constexpr const char* ChangeOnlyBitmap = "ビットマップを持っている時のみイメージの変更が可能です";
inline constexpr const char* PngError = "ファイル %s は PNG の画像として読めません";
inline constexpr const char* WebpError = "ファイル %s は WebP の画像として読めません";
inline constexpr const char* GifError = "ファイル %s は GIF の画像として読めません";
inline constexpr const char* HeifError = "ファイル %s は %s の画像として読めません"; // HEIF or AVIF

// The system's own descriptions of the error codes the platform reports.
inline constexpr int OutOfMemoryCode = 8;
inline constexpr const char* OutOfMemoryDescription = "このコマンドを実行するのに十分な記憶域がありません。";
inline constexpr int InvalidParameterCode = 87;
inline constexpr const char* InvalidParameterDescription = "パラメーターが間違っています。";

} // namespace kv::Texts
