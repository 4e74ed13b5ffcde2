#pragma once
// Helpers shared by the program's tests: recorded message boxes, a captured
// log, and an installation folder of the test's own.

#include "app/core/AppPrompts.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/QtGuiThread.h"
#include "platform/ProgramDir.h"

#include "TestDir.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Records every box (warnings apart); AskYesNo answers `answer` and runs `onAsk` first.
class RecordingPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override { shown.push_back(text); }
    void Warning(const std::string& text) override { warned.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        asked.push_back(text);
        if (onAsk)
            onAsk();
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<std::string> warned;
    std::vector<std::string> asked;
    bool answer = false;
    std::function<void()> onAsk;
};

// The GUI-thread service as the program has it around its main window: in
// place before the window is made and until it is gone (a test's window class
// takes it as its first base, or a test declares it before its window), unless
// the test brought one of its own. Without it no thread counts as the GUI
// thread: the window's checks of its own thread fail and its posted work is lost.
class ProgramGuiThread {
public:
    ProgramGuiThread()
    {
        if (!GetGuiThreadService())
            own_.emplace();
    }

private:
    std::optional<QtGuiThread> own_;
};

// Every log line, from any thread, while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(l);
        });
    }
    ~CapturedLog() { SetLogSink(nullptr); }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> g(lock_);
        return lines_;
    }
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> g(lock_);
        lines_.push_back(line);
    }
    // Index of the first line that contains text, or -1.
    int Find(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// The program directory points at a fresh folder while it lives.
class ProgramDirScope {
public:
    explicit ProgramDirScope(const std::string& tag) : dir(FreshTestDir(tag)) { SetProgramDirOverride(dir); }
    ~ProgramDirScope() { SetProgramDirOverride({}); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::filesystem::path dir;
};
