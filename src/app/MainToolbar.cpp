#include "app/MainToolbar.h"
#include "app/Orvilla2Img.h"
#include "app/Orvilla3.h"
#include "app/core/AppPrompts.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/Log.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QXmlStreamReader>

#include <utility>

namespace {

// The toolbar file is a few hundred bytes; anything far beyond is not one,
// and is refused before it is read into memory.
constexpr qint64 MaxToolbarFileSize = 1 << 20;

// The identity whose users get the fixed bar below the manufacturer level.
constexpr int FixedBarManufacturerId = 29;

struct Keyword {
    const char* tag;
    const char* image; // default image of the code; none for the separator
    const char* label; // label on the built-in bar
};

// By code.
const Keyword kKeywords[MainToolbar::TB_COUNT] = {
    {"TB_IMPORTSYS", "LoadSys", "Import System"},
    {"TB_EXPORTSYS", "StoreSys", "Export System"},
    {"TB_RFN", "RFN", "Receive Config from Network"},
    {"TB_SCAN", "NetScn", "Scan Network"},
    {"TB_STN", "STN", "Send Config to Network"},
    {"TB_METER", "mBridge", "Meter Bridge"},
    {"TB_DEFAULT", "sidebar", "Default Layout"},
    {"TB_IMPORTSYS1", "LoadSys1", "Import System 1"},
    {"TB_IMPORTSYS2", "LoadSys2", "Import System 2"},
    {"TB_IMPORTSYS3", "LoadSys3", "Import System 3"},
    {"TB_IMPORTSYS4", "LoadSys4", "Import System 4"},
    {"TB_IMPORTSYS5", "LoadSys5", "Import System 5"},
    {"TB_IMPORTSYS6", "LoadSys6", "Import System 6"},
    {"TB_IMPORTSYS7", "LoadSys7", "Import System 7"},
    {"TB_IMPORTSYS8", "LoadSys8", "Import System 8"},
    {"TB_MUTE", "Mute", "Mute"},
    {"TB_UNMUTE", "DeMute", "UnMute"},
    {"TB_STOREDEVICE", "StoreDevParam", "Store Device Param"},
    {"TB_SEPARATOR", nullptr, nullptr},
    {"TB_EXIT", "exit_3", "Exit"},
};

// The order in which a tag is compared with the keywords.
const int kCompareOrder[MainToolbar::TB_COUNT] = {
    MainToolbar::TB_SEPARATOR,  MainToolbar::TB_IMPORTSYS,  MainToolbar::TB_EXPORTSYS,   MainToolbar::TB_RFN,
    MainToolbar::TB_SCAN,       MainToolbar::TB_STN,        MainToolbar::TB_METER,       MainToolbar::TB_DEFAULT,
    MainToolbar::TB_IMPORTSYS1, MainToolbar::TB_IMPORTSYS2, MainToolbar::TB_IMPORTSYS3,  MainToolbar::TB_IMPORTSYS4,
    MainToolbar::TB_IMPORTSYS5, MainToolbar::TB_IMPORTSYS6, MainToolbar::TB_IMPORTSYS7,  MainToolbar::TB_IMPORTSYS8,
    MainToolbar::TB_MUTE,       MainToolbar::TB_UNMUTE,     MainToolbar::TB_STOREDEVICE, MainToolbar::TB_EXIT,
};

int CodeOfTag(QStringView tag)
{
    for (int code : kCompareOrder)
        if (tag == QLatin1String(kKeywords[code].tag))
            return code;
    return -1;
}

QIcon IconOf(const QImage& image)
{
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// A file name taken from an installed file may not leave the folder it is
// looked up in: its last component only, and never "", "." or "..".
std::string SafeFileName(const std::string& name)
{
    const auto cut = name.find_last_of("/\\");
    std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        return {};
    for (unsigned char c : last)
        if (c < 0x20 || c == 0x7f)
            return {};
    return last;
}

QString Translated(const char* text)
{
    return QCoreApplication::translate("Orvilla3", text);
}

bool UsesFixedBar()
{
    return g_ManufacturerId.load() == FixedBarManufacturerId && !Orvilla3::IsManufacturerMode();
}

} // namespace

MainToolbar::MainToolbar(QMainWindow& window_, AppPrompts& prompts_, std::filesystem::path folder_,
                         std::function<void(int)> run_)
    : window(window_), prompts(prompts_), folder(std::move(folder_)), run(std::move(run_))
{
}

QToolBar& MainToolbar::Create(bool hide)
{
    if (!bar) {
        bar = new QToolBar(&window);
        bar->setObjectName("MainToolBar");
        bar->setMovable(false);
        window.addToolBar(Qt::TopToolBarArea, bar);
    }
    if (hide)
        bar->hide();
    return *bar;
}

void MainToolbar::Fill(const std::string& fileName)
{
    // The toolbar is filled once, here.
    if (ParseXMLToolbar(fileName) < 0)
        DefaultToolBar(*bar);
    else
        MainToolBar(*bar);
}

void MainToolbar::SetHidden(bool hide)
{
    if (!bar)
        return;
    if (hide && !bar->isHidden())
        bar->hide();
    else if (!hide && bar->isHidden())
        bar->show();
}

QImage MainToolbar::LoadToolbarImage(const std::string& fileName) const
{
    const std::string name = SafeFileName(fileName);
    if (name.empty())
        return {};
    for (const auto& path : {folder / name, folder / "Grafik" / name}) {
        QImage image;
        if (image.load(QString::fromStdString(path.string())))
            return image;
    }
    return {};
}

int MainToolbar::ParseXMLToolbar(const std::string& fileName)
{
    const std::filesystem::path path = folder / std::filesystem::path(fileName);
    auto fail = [this](const QString& message) {
        const std::string text = "Orvilla3::ParseXMLToolbar: XML error: " + message.toStdString();
        LogAt(LOG_WARNING, text);
        prompts.Warning(text);
        return -1;
    };

    // A missing or unreadable file reads as empty text, which the parser
    // then reports as a premature end.
    QByteArray data;
    QFile file(QString::fromStdString(path.string()));
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > MaxToolbarFileSize)
            return fail(QStringLiteral("file larger than %1 bytes").arg(MaxToolbarFileSize));
        data = file.read(MaxToolbarFileSize);
    }

    QXmlStreamReader reader(data);
    auto parserError = [&reader]() {
        return QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
    };
    while (!reader.atEnd() && !reader.isStartElement()) {
        reader.readNext();
        // Entity declarations are not expanded from installed files.
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return fail(QStringLiteral("document type declaration not accepted (line %1)").arg(reader.lineNumber()));
    }
    if (reader.hasError())
        return fail(parserError());
    if (!reader.isStartElement())
        return fail(QStringLiteral("no element found"));
    if (reader.name() != QLatin1String("toolbar_user"))
        return fail(QStringLiteral("expected tag 'toolbar_user', found '%1' (line %2)")
                        .arg(reader.name().toString())
                        .arg(reader.lineNumber()));

    while (reader.readNextStartElement()) {
        const int code = CodeOfTag(reader.name());
        const QXmlStreamAttributes attributes = reader.attributes();
        // The element is passed whole (its content is not read) before it
        // counts: a damaged element adds no button.
        reader.skipCurrentElement();
        if (reader.hasError() || code < 0)
            continue;
        ToolbarEntry entry;
        entry.code = code;
        entry.label = attributes.value(QLatin1String("label")).toString().toStdString();
        if (code != TB_SEPARATOR) {
            const std::string imageName = attributes.value(QLatin1String("image")).toString().toStdString();
            if (!imageName.empty())
                entry.image = LoadToolbarImage(imageName);
            if (entry.image.isNull())
                entry.image = Orvilla2Img::Get(kKeywords[code].image);
        }
        entries.push_back(std::move(entry));
    }
    if (reader.hasError())
        return fail(parserError());
    return static_cast<int>(entries.size());
}

// A button whose text is also its tip; its code is kept as the action's data.
void MainToolbar::AddButton(QToolBar& to, const QString& text, const QImage& image, int code)
{
    QAction* action = to.addAction(IconOf(image), text);
    action->setToolTip(text);
    action->setData(code);
    QObject::connect(action, &QAction::triggered, &window, [this, code] { run(code); });
}

// The same five buttons whatever the file says; their texts stay untranslated.
void MainToolbar::FixedBar(QToolBar& to)
{
    auto button = [&](int code) {
        AddButton(to, QString::fromLatin1(kKeywords[code].label), Orvilla2Img::Get(kKeywords[code].image), code);
    };
    button(TB_SCAN);
    to.addSeparator();
    button(TB_METER);
    to.addSeparator();
    button(TB_MUTE);
    button(TB_UNMUTE);
    to.addSeparator();
    button(TB_EXIT);
}

void MainToolbar::MainToolBar(QToolBar& to)
{
    fixed = UsesFixedBar();
    if (fixed) {
        FixedBar(to);
        return;
    }
    for (const ToolbarEntry& entry : entries) {
        if (entry.code == TB_SEPARATOR)
            to.addSeparator();
        else if (entry.code >= 0 && entry.code < TB_COUNT)
            AddButton(to, Translated(entry.label.c_str()), entry.image, entry.code);
    }
}

void MainToolbar::DefaultToolBar(QToolBar& to)
{
    builtIn = true;
    fixed = UsesFixedBar();
    if (fixed) {
        FixedBar(to);
        return;
    }
    static const int kBuiltIn[] = {
        TB_IMPORTSYS,  TB_EXPORTSYS,  TB_SEPARATOR,   TB_RFN,        TB_SCAN,       TB_STN,        TB_SEPARATOR,
        TB_METER,      TB_SEPARATOR,  TB_DEFAULT,     TB_SEPARATOR,  TB_IMPORTSYS1, TB_IMPORTSYS2, TB_IMPORTSYS3,
        TB_IMPORTSYS4, TB_IMPORTSYS5, TB_IMPORTSYS6,  TB_IMPORTSYS7, TB_IMPORTSYS8, TB_SEPARATOR,  TB_MUTE,
        TB_UNMUTE,     TB_SEPARATOR,  TB_STOREDEVICE, TB_SEPARATOR,  TB_EXIT,
    };
    for (int code : kBuiltIn) {
        if (code == TB_SEPARATOR)
            to.addSeparator();
        else
            AddButton(to, Translated(kKeywords[code].label), Orvilla2Img::Get(kKeywords[code].image), code);
    }
}

void MainToolbar::FollowAccessLevel()
{
    // Only the fixed bar of one installation depends on the level.
    if (!bar || UsesFixedBar() == fixed)
        return;
    for (QAction* a : bar->actions()) {
        bar->removeAction(a);
        a->deleteLater();
    }
    if (builtIn)
        DefaultToolBar(*bar);
    else
        MainToolBar(*bar);
}
