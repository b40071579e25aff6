// The Wine tests' probe of the progress file and the document, built with
// kopa_test.exe: the Win32 side of the progress code run by itself, one
// command a run, each answer one line (UTF-8) on the standard output.
//
//   progress_probe hold FILE         takes the copies' lock of FILE as a save
//                                    does, says "held" or "busy", keeps it
//                                    until a line comes on the standard input
//   progress_probe hold-load FILE    the same as a start reading FILE takes it
//   progress_probe read-lock FILE    opens FILE for reading only and locks it
//                                    shared as any reader may ("locked"),
//                                    until a line comes on the standard input
//   progress_probe save FILE CLEARED saves CLEARED cleared levels (every
//                                    random draw 0): "saved", "deferred" or
//                                    "failed"
//   progress_probe resolve FILE      the name FILE leads to
//   progress_probe doc-save PROGRESS TARGET
//                                    the document's Save onto TARGET with the
//                                    progress file PROGRESS: "saved" or
//                                    "refused", then the message
#include <fcntl.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "progress/file_lock.h"
#include "progress/progress_file.h"
#include "progress/progress_folder.h"
#include "progress/progress_lock.h"
#include "progress/unique_fd.h"
#include "progress/win32/win32_names.h"
#include "support/scripted_random.h"
#include "win32/win32_doc.h"

namespace {

using kopa::Win32Names;

void Say(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

void WaitForALine() {
    char byte = 0;
    DWORD read = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read == 1 &&
           byte != '\n') {
    }
}

int Hold(const std::string& file, kopa::FileLock::Kind kind) {
    std::error_code error;
    struct stat st {};
    const int access = kind == kopa::FileLock::Kind::Exclusive ? O_RDWR : O_RDONLY;
    const kopa::UniqueFd fd = kopa::UniqueFd::OpenRegular(file.c_str(), access, error, &st);
    if (!fd) {
        Say("failed " + error.message());
        return 1;
    }
    const kopa::ProgressLock lock(fd.Get(), st, kind, std::chrono::milliseconds(0));
    Say(lock.MayWrite() ? "held" : "busy");
    WaitForALine();
    return 0;
}

int ReadLock(const std::string& file) {
    const HANDLE handle = ::CreateFileW(Win32Names::Widen(file).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED from{};
    const bool locked =
        handle != INVALID_HANDLE_VALUE &&
        ::LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from);
    Say(locked ? "locked" : "refused");
    WaitForALine();
    return 0;
}

int Save(const std::string& file, int cleared) {
    kopa::test::ScriptedRandom zeroDraws;
    kopa::ProgressCodec::Values values;
    values.record.clearedLevels = cleared;
    const auto result = kopa::ProgressFile::Save(values, zeroDraws, file);
    Say(result.ok()         ? "saved"
        : result.deferred() ? "deferred"
                            : "failed " + result.error.message());
    return 0;
}

int Resolve(const std::string& file) {
    std::error_code error;
    Say(kopa::ProgressFolder::Resolve(file, error));
    return error ? 1 : 0;
}

int DocSave(const std::wstring& progress, const std::wstring& target) {
    kopa::Win32Doc doc(nullptr, progress);
    doc.SetQuiet(true);
    const bool saved = doc.OnSaveDocument(target);
    Say(saved ? "saved" : "refused");
    Say(Win32Names::Narrow(doc.LastError()));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const std::string file = argc > 2 ? Win32Names::Narrow(argv[2]) : "";
    if (command == L"hold" && argc == 3) return Hold(file, kopa::FileLock::Kind::Exclusive);
    if (command == L"hold-load" && argc == 3) return Hold(file, kopa::FileLock::Kind::Shared);
    if (command == L"read-lock" && argc == 3) return ReadLock(file);
    if (command == L"save" && argc == 4)
        return Save(file, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (command == L"resolve" && argc == 3) return Resolve(file);
    if (command == L"doc-save" && argc == 4) return DocSave(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: progress_probe hold|hold-load|read-lock|save|resolve|doc-save ...\n");
    return 2;
}
