#include "discovery/ui/IpChangeDialogs.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"
#include "foundation/ui/HeadingWidths.h"
#include "foundation/ui/ProgressWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

using namespace ipchange;

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// "ok" ends the modal run with 1, "cancel" (or closing) with 2.
void AddButtons(QDialog* d, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton("OK", d);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel = new QPushButton("CANCEL", d);
    cancel->setObjectName("cancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->done(1); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(2); });
}

QLabel* Text(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

IpChangePrompts WithDefaults(IpChangePrompts p)
{
    if (!p.message)
        p.message = [](const std::string& title, const std::string& text, bool information) {
            QMessageBox box(information ? QMessageBox::Information : QMessageBox::Warning, Q(title), Q(text),
                            QMessageBox::Ok, QApplication::activeWindow());
            box.setTextFormat(Qt::PlainText);
            box.button(QMessageBox::Ok)->setText("Ok");
            box.exec();
        };
    if (!p.okCancel)
        p.okCancel = [](const std::string& title, const std::string& text) {
            QMessageBox box(QMessageBox::Warning, Q(title), Q(text), QMessageBox::Ok | QMessageBox::Cancel,
                            QApplication::activeWindow());
            box.setTextFormat(Qt::PlainText);
            box.button(QMessageBox::Ok)->setText("Ok");
            return box.exec() == QMessageBox::Ok;
        };
    if (!p.yesNo)
        p.yesNo = [](const std::string& text) {
            return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), Q(text)) ==
                   QMessageBox::Yes;
        };
    if (!p.run)
        p.run = [](QDialog& d) { return d.exec(); };
    return p;
}

} // namespace

// --- the dialogs -------------------------------------------------------------------

IpChangeDlgC::IpChangeDlgC(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewDeviceListIpChange");
    setWindowTitle("Change IP");
    auto* v = new QVBoxLayout(this);
    v->addWidget(Text("Current IP", this));
    currentIP = Text(QString(), this);
    currentIP->setObjectName("currentIP");
    v->addWidget(currentIP);
    v->addWidget(Text("Enter New IP", this));
    newIP = new QLineEdit(this);
    newIP->setObjectName("newIP");
    newIP->setMaxLength(64);
    v->addWidget(newIP);
    rowIndex = new QLineEdit(this);
    rowIndex->setObjectName("rowIndex");
    rowIndex->hide();
    v->addWidget(rowIndex);
    AddButtons(this, v, ok, cancel);
}

AutoIPChangeDlgC::AutoIPChangeDlgC(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewDeviceListAutoIPChange");
    setWindowTitle("Change Auto-IP");
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox("Auto IP Change", this);
    auto* bv = new QVBoxLayout(box);
    ipRange = Text(QString(), box);
    ipRange->setObjectName("ipRange");
    bv->addWidget(ipRange);
    bv->addWidget(Text("Invalid IP address:\nIP address out of valid range\nDuplicate IP address", box));
    bv->addWidget(Text("Changes all Invalid Ip addresses automatically ", box));
    v->addWidget(box);
    AddButtons(this, v, ok, cancel);
}

ExpertIPChangeDlgC::ExpertIPChangeDlgC(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewDeviceListExpertIPChange");
    setWindowTitle("Expert Change Auto-IP");
    auto* v = new QVBoxLayout(this);
    auto* adapters = new QGroupBox("Select Network adaptor and range", this);
    auto* av = new QVBoxLayout(adapters);
    autoConnectors = new QTableWidget(0, 11, adapters);
    autoConnectors->setObjectName("autoConnectors");
    autoConnectors->verticalHeader()->hide();
    autoConnectors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    autoConnectors->setHorizontalHeaderLabels(
        {"#", "Index", "Adaptor IP", "NetMask", "Type", " ", "Set", "Range", " ", "IP Range", "Select"});
    const int widths[] = {29, 50, 120, 100, 150, 40, 45, 45, 40, 120, 60};
    for (int c = 0; c < 11; ++c)
        autoConnectors->setColumnWidth(c, widths[c]);
    for (int c : {1, 3, 4})
        autoConnectors->setColumnHidden(c, true);
    FitSectionsToHeadings(*autoConnectors->horizontalHeader());
    av->addWidget(autoConnectors);
    v->addWidget(adapters);
    auto* start = new QGroupBox("Set the start IP address", this);
    auto* sh = new QHBoxLayout(start);
    startIP = Text(NO_ADAPTOR, start);
    startIP->setObjectName("startIP");
    startIPFirst = new QSpinBox(start);
    startIPFirst->setObjectName("startIPFirst");
    startIPFirst->setRange(1, 255);
    sh->addWidget(startIP);
    sh->addWidget(startIPFirst);
    v->addWidget(start);
    auto* change = new QGroupBox("Change Auto-IP", this);
    auto* cv = new QVBoxLayout(change);
    cv->addWidget(Text("Changes the IP address of selected devices.", change));
    v->addWidget(change);
    AddButtons(this, v, ok, cancel);
    resize(760, 420);
}

void ExpertIPChangeDlgC::ShowAdapters(const ExpertAdapters& adapters)
{
    const std::vector<AdapterListRow>& rows = adapters.Rows();
    autoConnectors->clearContents();
    autoConnectors->setRowCount(int(rows.size()));
    auto item = [&](int r, int c, const std::string& text) {
        autoConnectors->setItem(r, c, new QTableWidgetItem(Q(text)));
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        const AdapterListRow& a = rows[std::size_t(r)];
        item(r, 0, std::to_string(r + 1));
        item(r, 1, a.index);
        item(r, 2, a.address);
        item(r, 3, a.mask);
        item(r, 4, a.type);
        item(r, 5, a.octet1);
        item(r, 8, "1:255");
        item(r, 9, a.scanRange);
        for (int c : {6, 7}) {
            const bool editor = c == 6 ? a.setEditor : a.rangeEditor;
            if (!editor) {
                item(r, c, c == 6 ? a.octet2 : a.octet3);
                continue;
            }
            auto* spin = new QSpinBox(autoConnectors);
            spin->setRange(0, 255);
            spin->setValue(c == 6 ? a.setValue : a.rangeValue);
            connect(spin, &QSpinBox::valueChanged, this, [this, r, c](int value) {
                if (WhenEdited)
                    WhenEdited(r, c, value);
            });
            autoConnectors->setCellWidget(r, c, spin);
        }
        auto* option = new QCheckBox(autoConnectors);
        option->setChecked(a.selected);
        connect(option, &QCheckBox::clicked, this, [this, r](bool on) {
            if (WhenSelected)
                WhenSelected(r, on);
        });
        autoConnectors->setCellWidget(r, 10, option);
    }
    ShowStart(adapters);
}

void ExpertIPChangeDlgC::ShowStart(const ExpertAdapters& adapters)
{
    const std::vector<AdapterListRow>& rows = adapters.Rows();
    for (int r = 0; r < int(rows.size()) && r < autoConnectors->rowCount(); ++r) {
        if (auto* option = qobject_cast<QCheckBox*>(autoConnectors->cellWidget(r, 10))) {
            const QSignalBlocker b(option);
            option->setChecked(rows[std::size_t(r)].selected);
        }
        if (QTableWidgetItem* it = autoConnectors->item(r, 9))
            it->setText(Q(rows[std::size_t(r)].scanRange));
    }
    startIP->setText(Q(adapters.StartIP()));
    startIPFirst->setEnabled(adapters.HasAdaptor());
    startIPFirst->setValue(1);
}

// --- the controller ---------------------------------------------------------------

NetworkIpChanger::NetworkIpChanger(UDPDeviceListC& view, IpChangePrompts prompts, QObject* parent)
    : QObject(parent), view_(view), prompts_(WithDefaults(std::move(prompts)))
{
    ipChangeDlg_ = new IpChangeDlgC(&view_);
    autoIpChangeDlg_ = new AutoIPChangeDlgC(&view_);
    expertIpChangeDlg_ = new ExpertIPChangeDlgC(&view_);
    for (QDialog* d : {static_cast<QDialog*>(ipChangeDlg_.data()), static_cast<QDialog*>(autoIpChangeDlg_.data()),
                       static_cast<QDialog*>(expertIpChangeDlg_.data())})
        d->setWindowFlag(Qt::Window);
    progress_ = std::make_unique<ProgressWindow>(&view_);
    expertIpChangeDlg_->WhenSelected = [this](int row, bool on) {
        expert_.Select(row, on);
        expertIpChangeDlg_->ShowStart(expert_);
    };
    expertIpChangeDlg_->WhenEdited = [this](int row, int column, int value) {
        if (expert_.Edit(row, column, value))
            expertIpChangeDlg_->ShowStart(expert_);
    };
    connect(&view_, &UDPDeviceListC::ipChangeRequested, this, &NetworkIpChanger::ChangeIP);
    connect(&view_, &UDPDeviceListC::autoIpRequested, this, &NetworkIpChanger::OnAutoIP);
    connect(&view_, &UDPDeviceListC::expertIpRequested, this, &NetworkIpChanger::OnExpertIP);
}

NetworkIpChanger::~NetworkIpChanger()
{
    cancel_ = true;
    view_.Udp().confirmations.Wake();
    if (job_.joinable())
        job_.join();
}

bool NetworkIpChanger::Allowed() const
{
    return ipchange::MayChangeIp(manufacturerId, isManufacturerLevel && isManufacturerLevel());
}

void NetworkIpChanger::ChangeIP(int rowId)
{
    DeviceListRow row;
    if (busy_ || !view_.Table().GetRow(rowId, row) || !NetworkDeviceTable::IsMakerText(row.maker))
        return;
    if (!Allowed()) {
        prompts_.message("IP Change", "IP change needs the manufacturer level.", false);
        return;
    }
    ipChangeDlg_->rowIndex->hide();
    const bool debugAndManufacturer = isDebugAndManufacturer && isDebugAndManufacturer();
    if (row.module == "Follower" && !debugAndManufacturer) {
        prompts_.message("IP Change",
                         "IP change not possible for Follower module type. Try changing IP for Leader Device!", false);
        return;
    }
    if (row.module == "Leader" &&
        !prompts_.okCancel("IP Change",
                           "IP change on leader module will change IP for all follower devices of this module"))
        return;
    ipChangeDlg_->close();
    ipChangeDlg_->currentIP->setText(Q(row.ip));
    ipChangeDlg_->newIP->setText(Q(row.ip));
    ipChangeDlg_->rowIndex->setText(QString::number(view_.Table().IndexOfId(rowId)));
    heldRowId_ = rowId;
    heldKey_ = row.mac;
    heldPort_ = row.port;
    heldIp_ = row.ip;
    if (prompts_.run(*ipChangeDlg_) == 1)
        OnChangeIPOk();
}

void NetworkIpChanger::OnChangeIPOk()
{
    const std::string ip = ipChangeDlg_->newIP->text().trimmed().toStdString();
    ipChangeDlg_->close();
    // 127.0.0.0/8 is only a target where the installation is confined to it
    // (the guard) or lists it as an adapter network.
    bool scope = NetworkGuard::IsLoopbackOnly();
    for (const auto& [addr, mask] : AdapterNetworks(view_.Table().Adapters()))
        scope = scope || (addr >> 24) == 127;
    if (!IsAcceptableNewIP(ip, AdapterNetworks(view_.Table().Adapters()), scope)) {
        prompts_.message("Wrong IP Format", "Enter an IP Address in   X.X.X.X  Format (0<X<256).", false);
        return;
    }
    if (view_.IsIPListed(ip) >= 0) {
        // Asked after this handler has returned, as the dialog's OK expects.
        std::weak_ptr<int> alive = alive_;
        PostToGui([this, alive, ip] {
            if (alive.lock())
                ConfirmExistingIP(ip);
        });
        return;
    }
    StartSingle(ip);
}

void NetworkIpChanger::ConfirmExistingIP(const std::string& ip)
{
    if (prompts_.yesNo("IP " + ip + " exists. Do you want to change IP nevertheless?"))
        StartSingle(ip);
}

void NetworkIpChanger::StartSingle(const std::string& ip)
{
    const int rowId = heldRowId_;
    Plan plan;
    plan.group = {{rowId, heldKey_, heldPort_, ip, heldIp_}};
    Launch([plan] { return plan; }, 0,
           [this, rowId, ip](const Plan&, const std::vector<bool>& result) {
               const bool ok = !result.empty() && result[0];
               view_.SetChangeStatus(rowId, ok ? IP_CHANGED : IP_NOT_CHANGED);
               if (ok)
                   prompts_.message("IP Changed", "IP is changed to " + ip + " ", true);
               else
                   prompts_.message("IP Change", "IP Not Changed: the device did not answer from " + ip + " in time.",
                                    false);
               emit changeFinished(ok ? 1 : 0, 1);
           });
}

void NetworkIpChanger::OnAutoIP()
{
    if (busy_)
        return;
    const std::string range = ChooseAutoRange(view_.Table().Adapters());
    if (range.empty()) {
        prompts_.message("Auto IP", "No IP Range is selected or available", false);
        return;
    }
    autoIpChangeDlg_->ipRange->setText(Q(range));
    if (prompts_.run(*autoIpChangeDlg_) == 1)
        AutoIPChange();
}

void NetworkIpChanger::AutoIPChange()
{
    const GroupRows rows = CollectInvalidRows(view_.Table());
    autoIpChangeDlg_->close();
    SendGroup(rows, RangePrefix(autoIpChangeDlg_->ipRange->text().toStdString()), 1, "Auto", 0);
}

void NetworkIpChanger::OnExpertIP()
{
    if (busy_)
        return;
    expert_.Fill(adapterLines ? adapterLines() : NetworkDeviceTable::FillAdapters());
    expertIpChangeDlg_->ShowAdapters(expert_);
    if (prompts_.run(*expertIpChangeDlg_) == 1) {
        ExpertIPChange();
        return;
    }
    expert_.Clear();
    expertIpChangeDlg_->ShowAdapters(expert_);
    view_.SelectAll(false);
}

void NetworkIpChanger::ExpertIPChange()
{
    if (!expert_.HasAdaptor()) {
        // Nothing to search in: refused rather than sending "No Adaptor1" etc.
        prompts_.message("Expert IP", "No network adaptor is selected: no IP address was changed.", false);
        expert_.Clear();
        expertIpChangeDlg_->ShowAdapters(expert_);
        view_.SelectAll(false);
        return;
    }
    const GroupRows rows = CollectSelectedRows(view_.Table());
    const std::string prefix = expert_.StartIP();
    const int first = expertIpChangeDlg_->startIPFirst->value();
    expert_.Clear();
    expertIpChangeDlg_->ShowAdapters(expert_);
    expertIpChangeDlg_->close();
    SendGroup(rows, prefix, first, "Expert", 1000);
}

void NetworkIpChanger::SendGroup(const GroupRows& rows, const std::string& prefix, int first, const std::string& mode,
                                 int extraMs)
{
    const int total = int(rows.ids.size());
    const int followers = rows.followers;
    auto report = [this, total, followers, mode](int confirmed) {
        view_.RefreshRows();
        view_.SelectAll(false);
        const Report r = GroupIPChangeText(total, followers, confirmed, mode);
        prompts_.message(r.title, r.text, r.information);
        emit changeFinished(confirmed, total);
    };
    if (rows.ids.empty()) {
        report(0);
        return;
    }
    const NetworkDeviceTable* table = &view_.Table();
    AddressInUse inUse = MakeAddressInUse(table->Adapters(), pingers);
    // The search may ping candidates: it runs on the job, not on the GUI
    // thread. The table's lookups may run on any thread.
    auto prepare = [table, ids = rows.ids, prefix, first, inUse] {
        Plan plan;
        std::vector<std::string> addresses;
        FindFreeIP(*table, ids, addresses, prefix, first, inUse);
        for (std::size_t j = 0; j < ids.size(); ++j) {
            DeviceListRow row;
            if (j >= addresses.size() || addresses[j] == NO_VALID_IP || !table->GetRow(ids[j], row))
                plan.notChanged.push_back(ids[j]);
            else
                plan.group.push_back({row.id, row.mac, row.port, addresses[j], row.ip});
        }
        return plan;
    };
    Launch(prepare, extraMs, [this, report](const Plan& plan, const std::vector<bool>& result) {
        int confirmed = 0;
        for (int id : plan.notChanged)
            view_.SetChangeStatus(id, IP_NOT_CHANGED);
        for (std::size_t i = 0; i < plan.group.size(); ++i) {
            const bool ok = i < result.size() && result[i];
            confirmed += ok ? 1 : 0;
            view_.SetChangeStatus(plan.group[i].rowId, ok ? IP_CHANGED : IP_NOT_CHANGED);
        }
        report(confirmed);
    });
}

void NetworkIpChanger::Launch(std::function<Plan()> prepare, int extraMs,
                              std::function<void(const Plan&, const std::vector<bool>&)> done)
{
    if (busy_ || job_.joinable())
        return;
    busy_ = true;
    done_ = std::move(done);
    view_.setEnabled(false);
    progress_->Open();
    progress_->SetText("Changing IP");
    progress_->SetTotal(0); // no steps: the job ends all at once
    Timing t = timing;
    t.extraMs = extraMs;
    const bool allowed = Allowed();
    std::weak_ptr<int> alive = alive_;
    job_ = std::thread([this, prepare = std::move(prepare), t, allowed, alive] {
        Plan plan = prepare();
        UDPThreadClass& udp = view_.Udp();
        Sender sender(udp.confirmations, [&udp](const std::vector<int>& octets, const std::string& key, int port) {
            udp.ChangeIP(octets, key, port);
        });
        // Checked again where the commands leave, not only where the dialogs open.
        sender.allowed = [allowed] { return allowed; };
        std::vector<bool> result = sender.Run(plan.group, t, &cancel_);
        PostToGui([this, alive, plan = std::move(plan), result = std::move(result)]() mutable {
            if (alive.lock())
                Finish(std::move(plan), std::move(result));
        });
    });
}

void NetworkIpChanger::Finish(Plan plan, std::vector<bool> result)
{
    if (job_.joinable())
        job_.join();
    progress_->Close();
    view_.setEnabled(true);
    busy_ = false;
    // The program's own links follow each device that confirmed its new
    // address, before the user reads the report.
    for (std::size_t i = 0; i < plan.group.size() && i < result.size(); ++i) {
        const Request& r = plan.group[i];
        if (result[i] && WhenAddressChanged && !r.from.empty() && r.from != r.ip)
            WhenAddressChanged(r.from, r.ip);
    }
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(plan, result);
}

bool NetworkIpChanger::WaitIdle(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (busy_) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
