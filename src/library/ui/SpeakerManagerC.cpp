#include "library/ui/SpeakerManagerC.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QFrame* Framed(QLayout* inner)
{
    auto* f = new QFrame;
    f->setFrameShape(QFrame::StyledPanel);
    f->setLayout(inner);
    return f;
}

QLabel* Square(const QColor& colour)
{
    QPixmap p(12, 12);
    p.fill(colour);
    auto* l = new QLabel;
    l->setPixmap(p);
    l->setFixedSize(12, 12);
    return l;
}

QLabel* Tip(const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QTableWidget* Grid(const char* name)
{
    auto* g = new QTableWidget;
    g->setObjectName(name);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

} // namespace

SpeakerManagerHelpC::SpeakerManagerHelpC(QWidget* parent) : QDialog(parent), closeHelp(new QPushButton("Close"))
{
    setObjectName("SpeakerManagerHelp");
    setWindowTitle("Speaker Manager Help");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(656, 372);
    closeHelp->setObjectName("closeHelp");

    auto* heading = new QLabel("Tips");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    tips[0] = Tip("Channel Color Info:\n   \n   :Speaker assigned to this channel is changed\n\n"
                  "   :Parameters on Output Channel are different from Speaker\n\n");
    tips[1] = Tip("Export Speaker:\nSaves parameters of Channel to Speaker file.");
    tips[2] = Tip("Store Speaker:\nSelect a speaker from \"Set Speaker\", Set a Name and press \"Store\".");
    tips[3] = Tip("Act. Spk:\nShows the current speakers assigned on the Output Channels.");
    squares[0] = Square(QColor(255, 0, 0));
    squares[1] = Square(QColor(0, 0, 255));

    // The squares sit in front of the two colour lines of the first text.
    auto* colours = new QGridLayout;
    colours->addWidget(tips[0], 0, 1, 4, 1);
    colours->addWidget(squares[0], 1, 0, Qt::AlignTop);
    colours->addWidget(squares[1], 2, 0, Qt::AlignTop);
    colours->setColumnStretch(1, 1);

    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addLayout(colours);
    texts->addWidget(tips[1]);
    texts->addWidget(tips[2]);
    texts->addWidget(tips[3]);
    texts->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Framed(texts), 1);
    layout->addWidget(Framed(buttons));
}

void SpeakerManagerHelpC::reject()
{
    closeHelp->click();
}

SpeakerManagerC::SpeakerManagerC(QWidget* owner)
    : QDialog(owner), help(new QPushButton("Help")), close(new QPushButton("Close")), OutputGrid(Grid("OutputGrid")),
      SpeakerGrid(Grid("SpeakerGrid")), Info_Name(new QLineEdit), Info_IP(new QLineEdit), Info_Type(new QLineEdit),
      owner_(owner), help_(new SpeakerManagerHelpC(this))
{
    setObjectName("SpeakerManager");
    help->setObjectName("help");
    close->setObjectName("close");
    Info_Name->setObjectName("Info_Name");
    Info_IP->setObjectName("Info_IP");
    Info_Type->setObjectName("Info_Type");
    for (QLineEdit* e : {Info_Name, Info_IP, Info_Type})
        e->setReadOnly(true);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel("Device Type:"), 0, 0);
    info->addWidget(Info_Type, 0, 1);
    info->addWidget(new QLabel("Device Name:"), 0, 2);
    info->addWidget(Info_Name, 0, 3);
    info->addWidget(new QLabel("Device IP:"), 0, 4);
    info->addWidget(Info_IP, 0, 5);

    auto* grids = new QHBoxLayout;
    grids->addWidget(OutputGrid, 4);
    grids->addWidget(SpeakerGrid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Framed(info));
    layout->addWidget(Framed(grids), 1);
    layout->addWidget(Framed(buttons));

    connect(close, &QPushButton::clicked, this, [this] {
        if (ownerClose_)
            ownerClose_();
        CloseAction();
    });
}

SpeakerManagerC::~SpeakerManagerC() = default;

void SpeakerManagerC::SetCloseAction(std::function<void()> action)
{
    ownerClose_ = std::move(action);
}

void SpeakerManagerC::reject()
{
    close->click();
}

void SpeakerManagerC::CloseAction()
{
    help_->done(QDialog::Rejected);
    done(QDialog::Rejected);
}
