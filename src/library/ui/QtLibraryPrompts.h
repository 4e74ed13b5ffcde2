#pragma once
// The library editor's boxes, question and file chooser with Qt's own
// dialogs, owned by the given parent window; the status bar is the main
// window's, reached through the function given. GUI thread only.

#include "library/LibraryPrompts.h"

#include <cstdint>
#include <functional>

class QWidget;

class QtLibraryPrompts : public LibraryPrompts {
public:
    using StatusFn = std::function<void(const std::string& text, int ms, int style)>;
    QtLibraryPrompts(QWidget* parent, StatusFn status) : parent_(parent), status_(std::move(status)) {}
    // A status style (255 red, 65280 green: red in the low byte) as a status
    // bar's 0xRRGGBB; 0xffffffff for -1, plain.
    static std::uint32_t StatusRgb(int style)
    {
        if (style < 0)
            return 0xffffffffu;
        const auto s = static_cast<std::uint32_t>(style);
        return (s & 0xffu) << 16 | (s & 0xff00u) | (s >> 16 & 0xffu);
    }

    void Exclamation(const std::string& text) override;
    void PromptOK(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec& spec) override;
    void SetStatus(const std::string& text, int ms, int style) override;

private:
    QWidget* parent_;
    StatusFn status_;
};
