// The main window's toolbar: the installation's toolbar file, the built-in
// bar that replaces it when the file cannot be read, and the fixed bar of
// one installation identity.

#include "app/Orvilla2Img.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "foundation/Log.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QXmlStreamReader>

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
const Keyword kKeywords[Orvilla3::TB_COUNT] = {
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
const int kCompareOrder[Orvilla3::TB_COUNT] = {
    Orvilla3::TB_SEPARATOR,  Orvilla3::TB_IMPORTSYS,  Orvilla3::TB_EXPORTSYS,   Orvilla3::TB_RFN,
    Orvilla3::TB_SCAN,       Orvilla3::TB_STN,        Orvilla3::TB_METER,       Orvilla3::TB_DEFAULT,
    Orvilla3::TB_IMPORTSYS1, Orvilla3::TB_IMPORTSYS2, Orvilla3::TB_IMPORTSYS3,  Orvilla3::TB_IMPORTSYS4,
    Orvilla3::TB_IMPORTSYS5, Orvilla3::TB_IMPORTSYS6, Orvilla3::TB_IMPORTSYS7,  Orvilla3::TB_IMPORTSYS8,
    Orvilla3::TB_MUTE,       Orvilla3::TB_UNMUTE,     Orvilla3::TB_STOREDEVICE, Orvilla3::TB_EXIT,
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

} // namespace

int Orvilla3::ParseXMLToolbar(const std::string& fileName)
{
    const std::filesystem::path path = programFolder / std::filesystem::path(fileName);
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
        toolbarEntries.push_back(std::move(entry));
    }
    if (reader.hasError())
        return fail(parserError());
    return static_cast<int>(toolbarEntries.size());
}

namespace {

// A button whose text is also its tip; its code is kept as the action's data.
QAction* AddButton(QToolBar& bar, const QString& text, const QImage& image, int code, Orvilla3* main)
{
    QAction* action = bar.addAction(IconOf(image), text);
    action->setToolTip(text);
    action->setData(code);
    QObject::connect(action, &QAction::triggered, main, [main, code] { main->RunToolbarCode(code); });
    return action;
}

QString Translated(const char* text)
{
    return QCoreApplication::translate("Orvilla3", text);
}

bool UsesFixedBar()
{
    return g_ManufacturerId.load() == FixedBarManufacturerId && !Orvilla3::IsManufacturerMode();
}

// The same five buttons whatever the file says; their texts stay untranslated.
void FixedBar(QToolBar& bar, Orvilla3* main)
{
    auto button = [&](int code) {
        AddButton(bar, QString::fromLatin1(kKeywords[code].label), Orvilla2Img::Get(kKeywords[code].image), code, main);
    };
    button(Orvilla3::TB_SCAN);
    bar.addSeparator();
    button(Orvilla3::TB_METER);
    bar.addSeparator();
    button(Orvilla3::TB_MUTE);
    button(Orvilla3::TB_UNMUTE);
    bar.addSeparator();
    button(Orvilla3::TB_EXIT);
}

} // namespace

void Orvilla3::MainToolBar(QToolBar& bar)
{
    toolbarFixed = UsesFixedBar();
    if (toolbarFixed) {
        FixedBar(bar, this);
        return;
    }
    for (const ToolbarEntry& entry : toolbarEntries) {
        if (entry.code == TB_SEPARATOR)
            bar.addSeparator();
        else if (entry.code >= 0 && entry.code < TB_COUNT)
            AddButton(bar, Translated(entry.label.c_str()), entry.image, entry.code, this);
    }
}

void Orvilla3::DefaultToolBar(QToolBar& bar)
{
    toolbarBuiltIn = true;
    toolbarFixed = UsesFixedBar();
    if (toolbarFixed) {
        FixedBar(bar, this);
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
            bar.addSeparator();
        else
            AddButton(bar, Translated(kKeywords[code].label), Orvilla2Img::Get(kKeywords[code].image), code, this);
    }
}

void Orvilla3::FollowAccessLevelInToolBar()
{
    // Only the fixed bar of one installation depends on the level.
    if (!toolBar || UsesFixedBar() == toolbarFixed)
        return;
    for (QAction* a : toolBar->actions()) {
        toolBar->removeAction(a);
        a->deleteLater();
    }
    if (toolbarBuiltIn)
        DefaultToolBar(*toolBar);
    else
        MainToolBar(*toolBar);
}

void Orvilla3::RunToolbarCode(int code)
{
    switch (code) {
    case TB_IMPORTSYS:
        ImportExportSystem(false);
        break;
    case TB_EXPORTSYS:
        ImportExportSystem(true);
        break;
    case TB_RFN:
        ReceiveConfigFromNetwork();
        break;
    case TB_SCAN:
        ScanNetworkCB();
        break;
    case TB_STN:
        SendConfigToNetwork();
        break;
    case TB_METER:
        MeterBridge();
        break;
    case TB_DEFAULT:
        DefaultLayout();
        break;
    case TB_IMPORTSYS1:
    case TB_IMPORTSYS2:
    case TB_IMPORTSYS3:
    case TB_IMPORTSYS4:
    case TB_IMPORTSYS5:
    case TB_IMPORTSYS6:
    case TB_IMPORTSYS7:
    case TB_IMPORTSYS8:
        OpenSystemSlot(code - TB_IMPORTSYS1 + 1);
        break;
    case TB_MUTE:
        SetMuteAll(true);
        break;
    case TB_UNMUTE:
        SetMuteAll(false);
        break;
    case TB_STOREDEVICE:
        StoreDeviceParam();
        break;
    // Closing the window ends its event loop; the closing sequence follows.
    case TB_EXIT:
        close();
        break;
    default:
        break;
    }
}
