// The main window's progress window: what it shows and the cycling its timer steps.

#include "app/MainProgress.h"

#include "foundation/ui/ProgressWindow.h"

MainProgress::MainProgress(QWidget& parent_) : parent(parent_) {}

MainProgress::~MainProgress() = default;

ProgressWindow& MainProgress::Window()
{
    if (!window)
        window = std::make_unique<ProgressWindow>(&parent);
    return *window;
}

ProgressSink& MainProgress::Target()
{
    return Window();
}

void MainProgress::Show(int total_, const std::string& text)
{
    ProgressWindow& w = Window();
    cycling = false;
    pos = 0;
    total = total_;
    w.SetText(text);
    w.SetTotal(total);
    w.SetPos(0);
    w.Open();
}

void MainProgress::ShowCycling(const std::string& text)
{
    Show(99, text);
    cycling = true;
}

void MainProgress::Step(const std::string& text)
{
    if (!window)
        return;
    window->SetText(text);
    window->SetPos(++pos);
}

void MainProgress::Set(int pos_, int total_, const std::string& text)
{
    if (!window)
        return;
    pos = pos_;
    total = total_;
    window->SetText(text);
    window->SetTotal(total);
    window->SetPos(pos);
}

void MainProgress::Close()
{
    cycling = false;
    if (window)
        window->Close();
}

void MainProgress::Tick()
{
    if (!cycling || !window)
        return;
    ++pos;
    if (pos >= total)
        pos = 0;
    window->SetPos(pos);
}
