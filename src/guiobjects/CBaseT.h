#pragma once
// A GUI object over a Qt control T: the control, its CBase part and its error
// mark. T is the object's control (QWidget for the screen and the group
// objects, a control class for the others) and must be default-constructible.

#include "guiobjects/CBase.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/MyInfoLabel.h"
#include "model/DispatchFlags.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

// The picture of the error mark, inside the installation's picture folder.
inline constexpr const char* ERROR_MARK_IMAGE = "Grafik/warning2.png";

template <class T> class CBaseT : public T, public CBase {
public:
    CBaseT() : T() {}
    // Object subscribers may be called while this part still stands; the
    // subscriptions go before the control does.
    ~CBaseT() override
    {
        StopDispatch();
        if (IsAttached())
            UnregisterAll();
        // A mark kept outside the control is not among its children.
        if (info_ && !info_->parent())
            delete info_;
    }

    // The child's control becomes a child of this control, placed by its words.
    int AddChild(CBase* child, int unused) override
    {
        (void)unused;
        if (!child)
            return 0;
        QWidget* c = child->GetCtrl();
        if (!c || c == this)
            return 0;
        c->setParent(this);
        c->show();
        // The mark stays above the children of a container.
        if (info_ && (!info_->text().isEmpty() || !info_->pixmap().isNull()))
            info_->raise();
        return 0;
    }

    // The first call places the control by its design words; later calls
    // leave its words alone, since a zoom of the screen has replaced them
    // with scaled ones and every caller only wants the control.
    QWidget* GetCtrl() override
    {
        uint32_t x = 0, y = 0;
        if (!GetLogPos(this, x, y))
            SetLogPos(this, init.x, init.y);
        return this;
    }

    // Called by the object classes with the flags of every value that arrives.
    void SetErrorMark(uint32_t flags)
    {
        if (!(flags & DF_ERROR)) {
            // A control never marked has no mark to clear.
            if (!info_)
                return;
            MyInfoLabel& info = *info_;
            info.setPixmap(QPixmap());
            info.setText(QString());
            info.resize(0, 0);
            info.setAttribute(Qt::WA_TransparentForMouseEvents, true);
            return;
        }
        MyInfoLabel& info = GetInfoLabel();
        const QImage img = GetCachedImage(ERROR_MARK_IMAGE);
        if (!img.isNull())
            info.setPixmap(QPixmap::fromImage(img));
        else
            info.setText("ERR");
        info.adjustSize();
        info.setAttribute(Qt::WA_TransparentForMouseEvents, false);
        info.raise();
        info.show();
    }

    // The error mark, made when first needed: a screen holds thousands of
    // controls and few ever show one, and each mark is a widget of its own
    // to build, paint and destroy.
    MyInfoLabel& GetInfoLabel()
    {
        if (!info_) {
            info_ = new MyInfoLabel(markInside_ ? this : nullptr);
            info_->setObjectName("ErrorMark");
            info_->move(0, 0);
            info_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            info_->WhenAction = [this] { ShowErrors(); };
        }
        return *info_;
    }

protected:
    // False for a control whose every child becomes part of its layout: its
    // mark is kept outside it.
    bool markInside_ = true;

private:
    MyInfoLabel* info_ = nullptr;
};

// Made once, in CControlObj.cpp: most objects of a screen sit on one of them.
extern template class CBaseT<QWidget>;
extern template class CBaseT<QLabel>;
