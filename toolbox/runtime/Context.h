// The toolbox's platform state in one object: the host, the current port, the open dialogs,
// counts of live objects, and how the process ends. The classic-style calls are a thin layer
// over the current context; tests make a fresh one for every case.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Port.h"
#include "host/Host.h"

namespace tb {

class Dialog;
class Window;

// What is alive: regions the calls have made and not yet freed, and the toolbox's dialogs,
// windows, ports and fonts, each counted where it is made and unmade.
struct LiveCounts {
    int regions = 0;
    int dialogs = 0;
    int windows = 0;
    int ports = 0;
    int fonts = 0;
    friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};

// What ExitToShell does with the status it computes. It must not return.
using ExitHandler = std::function<void(int status)>;

class Context {
  public:
    explicit Context(std::unique_ptr<Host> host);
    // Frees the dialogs still open, front-most first, before the host their windows live on.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Host& host() { return *host_; }

    // The port the drawing calls draw into, or null.
    Port* currentPort() const { return currentPort_; }
    void setCurrentPort(Port* port) { currentPort_ = port; }

    // Takes `dialog` in front of the open ones; the context frees it at disposeDialog or at
    // its own end.
    Dialog& openDialog(std::unique_ptr<Dialog> dialog);
    // Frees `dialog` if it is one of this context's open dialogs, and then no port of it stays
    // current; returns whether it was.
    bool disposeDialog(const Dialog* dialog);
    // The front-most open dialog, or null.
    Dialog* frontDialog() const { return dialogs_.empty() ? nullptr : dialogs_.back().get(); }
    // The window of an open dialog whose port is `port`, or null.
    Window* windowOf(const Port* port) const;

    // Regions made by NewRgn and not yet freed by DisposeRgn.
    void regionMade() { ++liveRegions_; }
    void regionFreed() { --liveRegions_; }
    LiveCounts live() const;

    // The dialog templates' file; empty means the installed or built one next to the program.
    const std::filesystem::path& resourceFile() const { return resourceFile_; }
    void setResourceFile(std::filesystem::path file) { resourceFile_ = std::move(file); }

    // Something the program asked for could not be made; the exit status then says so.
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    // Ends the process with `status` through the exit handler, which by default is std::exit.
    [[noreturn]] void exit(int status);
    // What exit does instead; it must not return (a test's may throw).
    void setExitHandler(ExitHandler handler) { exit_ = std::move(handler); }

  private:
    // Declared first, so that it outlives everything shown on it.
    std::unique_ptr<Host> host_;
    Port* currentPort_ = nullptr;
    std::vector<std::unique_ptr<Dialog>> dialogs_;  // front-most last
    int liveRegions_ = 0;
    std::filesystem::path resourceFile_;
    bool failed_ = false;
    ExitHandler exit_;
};

// The context the calls act on. In a program (see startProgram) the first use without one makes
// the default: the host that makeDefaultHost chooses, exiting the process at ExitToShell.
// Anywhere else, using the toolbox without a context is a programming error: it says so and
// aborts.
Context& context();
// Called by the program's start-up code before main: the program runs on the default context.
void startProgram();
// Makes `c` current (nullptr: none, so the next use makes the default). The caller keeps it.
void setContext(Context* c);

// The host for a real run: a window on the display, or the headless host when the environment
// variable TOOLBOX_HOST is "headless". Before the host is made, the process's standard streams
// are made safe to write to, and SIGINT and SIGTERM end it (see ProcessFaults.h).
std::unique_ptr<Host> makeDefaultHost();

}  // namespace tb
