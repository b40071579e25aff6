/*
 * Diverts file descriptor 2 into a memory file and Qt's messages into a list while the application
 * object starts up. The constructor sets up both; then either Opened undoes the diversion and
 * replays the captured text, followed by the messages, or a fatal message ends the process from
 * inside Hold. All of it works on the global holding, so one DisplayStart must be finished before
 * another is made.
 */
#include "shell/display_start.h"

#include <sys/mman.h>
#include <unistd.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/display_check.h"

namespace kopa {

namespace {

struct HeldMessage {
    QtMsgType type;
    // A copy, since the context's pointer need not outlast the handler call.
    QByteArray category;
    QString text;
};

// The state of the one DisplayStart of the process (Qt's handler is a plain
// function).
struct Holding {
    std::string program;
    const DisplayCheck* check = nullptr;
    QList<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
    int stderrCopy = -1;  // the real stderr while fd 2 is the capture
    int captured = -1;    // what was written to fd 2 meanwhile
};
Holding* holding = nullptr;

// Everything written to the capture so far.
std::string Captured() {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    off_t at = 0;
    // pread leaves the file offset alone. The capture and fd 2 share that offset through dup2, so
    // a plain read would move the place where the next write lands.
    while ((n = pread(holding->captured, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The lines of `text` as one, blank ones left out.
std::string OneLine(const std::string& text) {
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        // A part already contained in the line is skipped: "a", a blank line, "a" and "b" become
        // "a; b".
        if (part.find_first_not_of(" \t") != std::string::npos &&
            line.find(part) == std::string::npos)
            line += (line.empty() ? "" : "; ") + part;
        start = end + 1;
    }
    return line;
}

}  // namespace

DisplayStart::DisplayStart(const char* program, const DisplayCheck& check) {
    holding = new Holding;
    holding->program = program;
    holding->check = &check;
    // Text buffered earlier must reach the real stderr before fd 2 is redirected.
    std::fflush(stderr);
    holding->captured = memfd_create("kopa-display-start", MFD_CLOEXEC);
    // If the memory file or the copy fails, stderrCopy is -1 and fd 2 stays untouched; Qt's
    // messages are still held.
    holding->stderrCopy = holding->captured >= 0 ? dup(STDERR_FILENO) : -1;
    if (holding->stderrCopy >= 0) dup2(holding->captured, STDERR_FILENO);
    holding->previous = qInstallMessageHandler(&DisplayStart::Hold);
}

DisplayStart::~DisplayStart() {
    Opened();
}

void DisplayStart::Opened() {
    // The destructor comes here again after an explicit call, when holding is already gone.
    if (!open) return;
    open = false;
    // Restored before the replay, or qt_message_output would lead back into Hold.
    qInstallMessageHandler(holding->previous);
    if (holding->stderrCopy >= 0) {
        // Buffered text has to enter the capture while fd 2 still points there, to keep its place
        // in the replay.
        std::fflush(stderr);
        dup2(holding->stderrCopy, STDERR_FILENO);
        close(holding->stderrCopy);
        WriteAll(STDERR_FILENO, Captured());
    }
    if (holding->captured >= 0) close(holding->captured);
    const QList<HeldMessage> messages = holding->messages;
    delete holding;
    holding = nullptr;
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void DisplayStart::Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt could not start its platform; what it would print (the plugins
        // it has) helps no player.
        std::fflush(nullptr);
        const bool capturing = holding->stderrCopy >= 0;
        const std::string reason = capturing ? OneLine(Captured()) : std::string();
        // While capturing, fd 2 is the memory file, so the line goes to the saved copy of the real
        // stderr.
        WriteAll(capturing ? holding->stderrCopy : STDERR_FILENO,
                 holding->check->UnreachableLine(holding->program, reason) + "\n");
        // Ends without running destructors or exit handlers, so nothing held is replayed.
        std::_Exit(1);
    }
    holding->messages.append({type, QByteArray(context.category), message});
}

}  // namespace kopa
