#include "foundation/ui/DeEncrypter.h"

#include "foundation/FileCryptLoop.h"
#include "foundation/SecretSettings.h"
#include "foundation/Translate.h"
#include "platform/ProgramDir.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>

DeEncrypter::DeEncrypter(QWidget* parent) : CryptDlgC(parent) {}

void DeEncrypter::Init(DeEncrypterHost host)
{
    host_ = std::move(host);
    if (!host_.isDebugMode)
        host_.isDebugMode = [] { return false; };
    if (!host_.runtimeFileKey)
        host_.runtimeFileKey = [] { return std::string(); };
    if (!host_.selectFiles)
        host_.selectFiles = [](QWidget* p, const std::string& title, const std::string& dir) {
            std::vector<std::string> out;
            for (const QString& f :
                 QFileDialog::getOpenFileNames(p, QString::fromStdString(title), QString::fromStdString(dir)))
                out.push_back(f.toStdString());
            return out;
        };
    if (!host_.selectDirectory)
        host_.selectDirectory = [](QWidget* p, const std::string& title, const std::string& dir) {
            return QFileDialog::getExistingDirectory(p, QString::fromStdString(title), QString::fromStdString(dir))
                .toStdString();
        };
    if (!host_.message)
        host_.message = [](QWidget* p, const std::string& text) {
            QMessageBox::information(p, QString(), QString::fromStdString(text));
        };

    setWindowTitle(QStringLiteral("Encryption Dialog"));
    setFixedSize(444, 456);
    filesDir_ = targetDir_ = GetProgramDir().string();

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, info, &QPlainTextEdit::clear);
    connect(encrypt, &QPushButton::clicked, this, [this] { CryptFiles(true); });
    connect(decrypt, &QPushButton::clicked, this, [this] { CryptFiles(false); });
    connect(zyrencrypt, &QPushButton::clicked, this, [this] { CryptFilesChecked(true); });
    connect(zyrdecrypt, &QPushButton::clicked, this, [this] { CryptFilesChecked(false); });
    UpdateDebugButtons();
}

void DeEncrypter::showEvent(QShowEvent* e)
{
    // The debug level can be switched while the program runs.
    UpdateDebugButtons();
    CryptDlgC::showEvent(e);
}

void DeEncrypter::UpdateDebugButtons()
{
    const bool debug = host_.isDebugMode && host_.isDebugMode();
    zyrencrypt->setVisible(debug);
    zyrdecrypt->setVisible(debug);
}

void DeEncrypter::Log(const std::string& text)
{
    info->moveCursor(QTextCursor::End);
    info->insertPlainText(QString::fromStdString(text));
    info->verticalScrollBar()->setValue(info->verticalScrollBar()->maximum());
}

void DeEncrypter::CryptFiles(bool encipher)
{
    RunLoop(encipher, host_.runtimeFileKey());
}

void DeEncrypter::CryptFilesChecked(bool encipher)
{
    if (!host_.isDebugMode()) {
        host_.message(this, "encrypt object list not allowed");
        return;
    }
    RunLoop(encipher, SecretSettings::Current()->FileKey());
}

void DeEncrypter::RunLoop(bool encipher, const std::string& key)
{
    const std::string verb = Tr(encipher ? "Encrypt" : "Decrypt");
    const std::vector<std::string> files = host_.selectFiles(this, Tr("Select files to ") + verb, filesDir_);
    if (files.empty()) {
        Log("Canceled");
        return;
    }
    filesDir_ = std::filesystem::path(files.front()).parent_path().string();
    const std::string done = Tr(encipher ? "Encrypted" : "Decrypted");
    const std::string dir = host_.selectDirectory(
        this, Tr("Select directory where to put ") + done + Tr(" files (same file name used)"), targetDir_);
    if (dir.empty()) {
        Log("Canceled");
        return;
    }
    targetDir_ = dir;

    QProgressDialog progress(this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setRange(0, static_cast<int>(files.size()));
    progress.show();

    FileCryptLoop loop;
    loop.log = [this](const std::string& text) { Log(text); };
    loop.progress = [&progress](int i, int, const std::string& text) {
        progress.setLabelText(QString::fromStdString(text));
        progress.setValue(i - 1);
    };
    FileCryptRequest request;
    request.sources = files;
    request.targetDir = dir;
    request.keepName = keepfname->isChecked();
    request.encipher = encipher;
    request.key = key;
    loop.Run(request);
    progress.close();
}
