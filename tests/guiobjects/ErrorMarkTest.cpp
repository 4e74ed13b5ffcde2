#include "TestDir.h"
#include "TestEvents.h"
#include "TestObjects.h"
#include "guiobjects/ErrorDlgC.h"
#include "guiobjects/ErrorList.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include "HeadingChecks.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The error mark reads its picture through the process cache; each test gets
// a cache of its own over the folder it names.
struct ScopedCache {
    ImageCache cache;
    ImageCache* previous;
    explicit ScopedCache(std::filesystem::path dir)
        : cache(nullptr, [dir] { return dir; }), previous(ImageCache::Install(&cache))
    {
    }
    ~ScopedCache() { ImageCache::Install(previous); }
};

struct ErrorMark : ::testing::Test {
    CDispatchBase d;
    QWidget window;
    TestLabelObj* obj = new TestLabelObj; // owned by the window

    ErrorMark()
    {
        window.resize(200, 100);
        obj->SetDispatcher(&d);
        obj->Init(5, CInit(15, PackPos(ALIGN_LEFT, 10, 120), PackPos(ALIGN_TOP, 10, 40), "Gain", 3, 17));
        obj->Subscribe(6, 4, 2);
        obj->RegisterAll();
        obj->GetCtrl()->setParent(&window);
        window.show();
        EXPECT_TRUE(WaitExposed(&window));
    }

    void AddError(uint32_t dev, uint16_t id, uint16_t sid, int errorId, std::string text)
    {
        std::vector<DispatchError>* e = d.GetObjectErrors(dev, ObjectKey::Make(id, sid));
        ASSERT_NE(e, nullptr);
        auto g = d.Lock();
        e->push_back({errorId, std::move(text)});
    }

    // Runs `user` on the modal window the action opens, then closes it.
    // False when no modal window opened.
    static bool WithModal(const std::function<void()>& action, const std::function<void(ErrorDlgC&)>& user)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dlg = qobject_cast<ErrorDlgC*>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = true;
                user(*dlg);
                dlg->Close->click();
            }
        });
        poll.start();
        action();
        poll.stop();
        return seen;
    }

    static std::vector<std::pair<std::string, std::string>> Rows(const ErrorDlgC& dlg)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 0; r < dlg.ErrorArrayCtrl->rowCount(); ++r)
            rows.emplace_back(dlg.ErrorArrayCtrl->item(r, 0)->text().toStdString(),
                              dlg.ErrorArrayCtrl->item(r, 1)->text().toStdString());
        return rows;
    }
};

} // namespace

TEST_F(ErrorMark, WithoutTheErrorFlagTheMarkIsEmptyAndLetsClicksThrough)
{
    ScopedCache cache(VELTANO_DATA_DIR);
    // A control that was never in error carries no mark at all.
    obj->SetErrorMark(0x400000 | 0x2);
    EXPECT_EQ(obj->findChild<MyInfoLabel*>(), nullptr);
    obj->SetErrorMark(0x80000);
    obj->SetErrorMark(0x400000 | 0x2);
    const MyInfoLabel& mark = obj->GetInfoLabel();
    EXPECT_TRUE(mark.text().isEmpty());
    EXPECT_TRUE(mark.pixmap().isNull());
    EXPECT_TRUE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(obj->childAt(2, 2), nullptr) << "the control itself takes the click";
}

TEST_F(ErrorMark, WithTheErrorFlagTheMarkShowsTheInstalledPicture)
{
    ScopedCache cache(VELTANO_DATA_DIR);
    obj->SetErrorMark(0x80000 | 0x400000);
    const MyInfoLabel& mark = obj->GetInfoLabel();
    ASSERT_FALSE(mark.pixmap().isNull());
    EXPECT_EQ(mark.pixmap().size(), QSize(16, 16));
    EXPECT_TRUE(mark.text().isEmpty());
    EXPECT_FALSE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(mark.isVisible());
    EXPECT_EQ(obj->childAt(2, 2), &mark);
}

TEST_F(ErrorMark, MissingPictureShowsErr)
{
    ScopedCache cache(FreshTestDir("nopicture"));
    obj->SetErrorMark(0x80000);
    const MyInfoLabel& mark = obj->GetInfoLabel();
    EXPECT_EQ(mark.text(), "ERR");
    EXPECT_TRUE(mark.pixmap().isNull());
    EXPECT_FALSE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_GT(mark.width(), 0);

    obj->SetErrorMark(0);
    EXPECT_TRUE(mark.text().isEmpty());
    EXPECT_TRUE(mark.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ErrorMark, ShiftRightClickOpensTheErrorListOfEverySubscription)
{
    ScopedCache cache(FreshTestDir("nopicture"));
    AddError(5, 3, 17, 3, "below");
    AddError(5, 3, 17, 7, "odd");
    AddError(6, 4, 2, 0, "");
    AddError(6, 4, 2, 2, "see");
    AddError(6, 4, 2, 4, "above");
    AddError(6, 4, 2, 1, "one");
    obj->SetErrorMark(0x80000);
    MyInfoLabel& mark = obj->GetInfoLabel();

    // Without Shift the right click is a label's; a left click with Shift neither opens it.
    EXPECT_FALSE(
        WithModal([&] { QTest::mouseClick(&mark, Qt::RightButton, Qt::NoModifier, QPoint(3, 3)); }, [](ErrorDlgC&) {}));
    EXPECT_FALSE(WithModal([&] { QTest::mouseClick(&mark, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3)); },
                           [](ErrorDlgC&) {}));
    EXPECT_EQ(obj->errorLists, 0);

    std::vector<std::pair<std::string, std::string>> rows;
    ASSERT_TRUE(WithModal([&] { QTest::mouseClick(&mark, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 3)); },
                          [&](ErrorDlgC& dlg) {
                              EXPECT_EQ(dlg.windowTitle(), "Show errors");
                              EXPECT_EQ(dlg.size(), QSize(400, 200));
                              EXPECT_EQ(dlg.ErrorArrayCtrl->horizontalHeaderItem(0)->text(), "Errid");
                              EXPECT_TRUE(HeadingsShowWhole(*dlg.ErrorArrayCtrl->horizontalHeader()));
                              EXPECT_EQ(dlg.ErrorArrayCtrl->horizontalHeaderItem(1)->text(), "Message");
                              EXPECT_EQ(dlg.Clear->text(), "Clear");
                              EXPECT_EQ(dlg.Close->text(), "Close");
                              rows = Rows(dlg);
                          }));
    EXPECT_EQ(obj->errorLists, 1);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Dev: 5 Obj [3/17]($1114115) - below", "Value is smaller than minimum"},
        {"Dev: 5 Obj [3/17]($1114115) - odd", "Unknown error ID"},
        {"Dev: 6 Obj [4/2]($131076) - ", ""},
        {"Dev: 6 Obj [4/2]($131076) - see", "Other error, see info"},
        {"Dev: 6 Obj [4/2]($131076) - above", "Value is bigger than maximum"},
        {"Dev: 6 Obj [4/2]($131076) - one", "Unknown error ID"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ErrorMark, ClearRemovesTheListedEntriesOnly)
{
    AddError(5, 3, 17, 3, "below");
    AddError(6, 4, 2, 4, "above");
    ErrorDlgC dlg;
    dlg.Fill(*obj);
    ASSERT_EQ(dlg.ErrorArrayCtrl->rowCount(), 2);
    AddError(6, 4, 2, 2, "arrived while open");
    dlg.Clear->click();
    EXPECT_EQ(dlg.ErrorArrayCtrl->rowCount(), 0);
    EXPECT_TRUE(GetErrorList(d, 5, ObjectKey::Make(3, 17)).empty());
    const auto left = GetErrorList(d, 6, ObjectKey::Make(4, 2));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "arrived while open");
}

TEST_F(ErrorMark, AnObjectSubscribedTwiceToOneParameterClearsItsEntriesOnce)
{
    obj->Subscribe(5, 3, 17);
    AddError(5, 3, 17, 3, "below");
    ErrorDlgC dlg;
    dlg.Fill(*obj);
    EXPECT_EQ(dlg.ErrorArrayCtrl->rowCount(), 2);
    AddError(5, 3, 17, 4, "later");
    dlg.Clear->click();
    const auto left = GetErrorList(d, 5, ObjectKey::Make(3, 17));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "later");
}
