// elastrack-frames: runs the program's own main in this process, on the headless host with a
// scripted user, and writes what its dialog window shows after every present as a PNG file.
//
//   elastrack-frames --out DIR [--resources FILE] [--every N] STEP...
//
// Each STEP is one of press:X,Y  move:X,Y  release:X,Y  hold:N  key:return|enter|escape  close,
// played in order, with X,Y in the dialog window's local coordinates (from the corner of its
// content, as the template's items are given). The dialog's place on the screen comes from its
// template, read from the file the program reads (--resources, else as the program finds it).
//
// The frames are DIR/frame-0000.png, frame-0001.png, ... numbered in the order written; with
// --every N only every Nth present is written, and always the first and the last. One line per
// frame written, its file name, goes to standard output. When the script is over, the headless
// host asks the dialog to close and the program ends as usual; the tool then ends with the
// program's status (0 after a normal run). Bad arguments: one line and status 2; a frame that
// cannot be written: one line and status 1.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "Png.h"
#include "host/headless/HeadlessHost.h"
#include "resources/DialogTemplate.h"
#include "runtime/Context.h"
#include "runtime/ResourceFile.h"

// The program's main, compiled under this name.
int RunElastrackMain();

namespace {

constexpr const char* kName = "elastrack-frames";
constexpr const char* kUsage =
    "usage: elastrack-frames --out DIR [--resources FILE] [--every N] STEP... (STEP: press:X,Y "
    "move:X,Y release:X,Y hold:N key:return|enter|escape close)";
constexpr int kDialogID = 1234;      // the dialog the program's main shows
constexpr int kMostFrames = 10000;   // as many as four digits number
constexpr int kMostPolls = 100000;   // in one hold step
constexpr int kMostEvery = 1000000;  // for --every

// How ExitToShell leaves the program: the context's exit handler throws this.
struct Exited {
    int status;
};

// A step as given on the command line, before the dialog's place on the screen is known.
struct Step {
    enum class Kind { Press, Move, Release, Hold, Key, Close };
    Kind kind = Kind::Move;
    int x = 0, y = 0;  // local, for Press, Move and Release
    int polls = 0;     // for Hold
    tb::KeyCode key = tb::KeyCode::Other;
};

struct Options {
    std::filesystem::path out;
    std::filesystem::path resources;
    int every = 1;
    std::vector<Step> steps;
};

void say(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
}

// A whole decimal number in [low, high], or nothing.
std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// One step from `press:X,Y` and the like, or nothing.
std::optional<Step> parseStep(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view word = text.substr(0, colon);
    const std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const bool hasRest = colon != std::string_view::npos;
    Step step;
    if (word == "press" || word == "move" || word == "release") {
        step.kind = word == "press"  ? Step::Kind::Press
                    : word == "move" ? Step::Kind::Move
                                     : Step::Kind::Release;
        const std::size_t comma = rest.find(',');
        if (!hasRest || comma == std::string_view::npos)
            return std::nullopt;
        // Local positions are the program's 16-bit points.
        const std::optional<int> x = number(rest.substr(0, comma), -32768, 32767);
        const std::optional<int> y = number(rest.substr(comma + 1), -32768, 32767);
        if (!x || !y)
            return std::nullopt;
        step.x = *x;
        step.y = *y;
        return step;
    }
    if (word == "hold") {
        const std::optional<int> polls = number(rest, 1, kMostPolls);
        if (!hasRest || !polls)
            return std::nullopt;
        step.kind = Step::Kind::Hold;
        step.polls = *polls;
        return step;
    }
    if (word == "key" && hasRest) {
        step.kind = Step::Kind::Key;
        if (rest == "return")
            step.key = tb::KeyCode::Return;
        else if (rest == "enter")
            step.key = tb::KeyCode::Enter;
        else if (rest == "escape")
            step.key = tb::KeyCode::Escape;
        else
            return std::nullopt;
        return step;
    }
    if (word == "close" && !hasRest) {
        step.kind = Step::Kind::Close;
        return step;
    }
    return std::nullopt;
}

// The options, or the one line that says what is wrong with them.
std::variant<Options, std::string> parseArguments(int argc, char** argv) {
    Options o;
    bool haveOut = false, haveResources = false, haveEvery = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--out" || arg == "--resources" || arg == "--every") {
            bool& seen = arg == "--out"         ? haveOut
                         : arg == "--resources" ? haveResources
                                                : haveEvery;
            if (seen)
                return std::string(arg) + " is given twice";
            seen = true;
            if (i + 1 == argc || std::string_view(argv[i + 1]).empty())
                return std::string(arg) + " needs a value";
            const std::string_view value = argv[++i];
            if (arg == "--out") {
                o.out = value;
            } else if (arg == "--resources") {
                o.resources = value;
            } else if (const std::optional<int> every = number(value, 1, kMostEvery)) {
                o.every = *every;
            } else {
                return "--every wants a whole number from 1 to " + std::to_string(kMostEvery) +
                       ", not \"" + std::string(value) + "\"";
            }
        } else if (arg.starts_with("--")) {
            return "unknown option \"" + std::string(arg) + "\"; " + kUsage;
        } else if (const std::optional<Step> step = parseStep(arg)) {
            o.steps.push_back(*step);
        } else {
            return "bad step \"" + std::string(arg) +
                   "\": steps are press:X,Y move:X,Y release:X,Y hold:N (N from 1 to " +
                   std::to_string(kMostPolls) + ") key:return|enter|escape close";
        }
    }
    if (!haveOut)
        return std::string("--out DIR is missing; ") + kUsage;
    return o;
}

// The scripted user, with the steps' local positions put on the screen at `origin`, the
// dialog's content corner.
tb::Script scriptFor(const std::vector<Step>& steps, tb::GlobalPoint origin) {
    tb::Script script;
    for (const Step& step : steps) {
        const tb::GlobalPoint at{origin.x + step.x, origin.y + step.y};
        switch (step.kind) {
            case Step::Kind::Press:
                script.press(at);
                break;
            case Step::Kind::Move:
                script.move(at);
                break;
            case Step::Kind::Release:
                script.release(at);
                break;
            case Step::Kind::Hold:
                script.hold(step.polls);
                break;
            case Step::Kind::Key:
                script.key(step.key);
                break;
            case Step::Kind::Close:
                script.close();
                break;
        }
    }
    return script;
}

// Numbers and writes the frames. A frame that cannot be written stops the writing; the program
// still runs to its end, and the fault is told once afterwards.
class FrameWriter {
  public:
    FrameWriter(std::filesystem::path folder, int every)
        : folder_(std::move(folder)), every_(every) {}

    void presented(const tb::PixelBuffer& shown) {
        if (presents_++ % every_ == 0) {
            write(shown);
            lastWritten_ = true;
        } else {
            last_ = shown;
            lastWritten_ = false;
        }
    }

    // Writes the last present if --every passed it over.
    void finish() {
        if (!lastWritten_)
            write(last_);
        lastWritten_ = true;
    }

    const std::string& fault() const { return fault_; }

  private:
    void write(const tb::PixelBuffer& shown) {
        if (!fault_.empty())
            return;
        if (written_ == kMostFrames) {
            fault_ = "more than " + std::to_string(kMostFrames) + " frames; --every N writes fewer";
            return;
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", written_);
        const std::filesystem::path file = folder_ / name;
        fault_ = tools::writePng(file, shown);
        if (!fault_.empty())
            return;
        ++written_;
        std::printf("%s\n", file.c_str());
    }

    std::filesystem::path folder_;
    int every_;
    int presents_ = 0;
    int written_ = 0;
    tb::PixelBuffer last_;
    bool lastWritten_ = true;
    std::string fault_;
};

// The headless host, handing every picture a window shows to the writer. The program opens
// one window, its dialog's.
class FrameHost : public tb::HeadlessHost {
  public:
    explicit FrameHost(FrameWriter& writer) : writer_(writer) {}

    std::unique_ptr<tb::HostWindow> openWindow(const tb::WindowRequest& request) override {
        std::unique_ptr<tb::HostWindow> window = HeadlessHost::openWindow(request);
        static_cast<tb::HeadlessWindow&>(*window).onPresent =
            [this](const tb::HeadlessWindow& shown) { writer_.presented(shown.shown()); };
        return window;
    }

  private:
    FrameWriter& writer_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf("%s\n", kUsage);
        return 0;
    }
    std::variant<Options, std::string> parsed = parseArguments(argc, argv);
    if (const std::string* fault = std::get_if<std::string>(&parsed)) {
        say(*fault);
        return 2;
    }
    const Options& o = std::get<Options>(parsed);

    std::error_code error;
    std::filesystem::create_directories(o.out, error);
    if (error || !std::filesystem::is_directory(o.out)) {
        say(o.out.string() + ": cannot be made a folder for the frames: " +
            (error ? error.message() : std::string("it is not a folder")));
        return 1;
    }

    FrameWriter writer(o.out, o.every);
    auto host = std::make_unique<FrameHost>(writer);
    FrameHost& input = *host;
    tb::Context context(std::move(host));
    context.setResourceFile(o.resources);
    context.setExitHandler([](int status) { throw Exited{status}; });
    tb::setContext(&context);

    // Where the dialog will stand, from the file the program is about to read. If the file
    // will not do, the program says so itself and fails before any step would matter.
    if (const tb::Result<std::filesystem::path> file = tb::findResourceFile(context)) {
        const tb::TemplateLookup found = tb::loadDialogTemplate(*file, kDialogID);
        if (found && *found)
            input.play(scriptFor(o.steps, {(*found)->bounds.left, (*found)->bounds.top}));
    }

    int status = 1;
    try {
        RunElastrackMain();
        say("the program returned without ending");
    } catch (const Exited& exited) {
        status = exited.status;
    }
    tb::setContext(nullptr);

    writer.finish();
    if (!writer.fault().empty()) {
        say(writer.fault());
        return 1;
    }
    return status;
}
