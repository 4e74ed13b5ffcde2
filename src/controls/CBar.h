#pragma once
// A segmented bar graph (an LED bar): segments stacked from the top, each lit
// while the value lies inside its own interval (both ends included; segments
// may overlap), with an optional text column beside them. Shows one float
// value and takes no input. Setters return 0 (-1 for a refused frame size)
// and do not repaint; the owner repaints after configuring. GUI thread only.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

class CBar : public QWidget {
    Q_OBJECT
public:
    struct Element {
        float lo = 0;
        float hi = 0;
        QColor oncolor;
        QColor offcolor;
        QString text;
    };

    explicit CBar(QWidget* parent = nullptr);
    ~CBar() override;

    int SetElements(const std::vector<Element>& list);
    const std::vector<Element>& GetElements() const { return elements; }
    int SetBackground(bool on, QColor c);
    int SetSpacing(int x, int y, int space);
    // The segment texts use the application's font family unless a face is
    // named here.
    int SetFontName(const QString& face);
    int SetFontHeight(int h);     // 1..1000; others keep the height
    int SetFrameSize(unsigned n); // -1 above 10

    // A value differing from the shown one (or NaN) is taken and repaints.
    void SetData(double v);
    double GetData() const { return value; }

    int GetSegWidth() const { return segwidth; }
    int GetSegHeight() const { return segheight; }
    int GetFrameSize() const { return framesize; }
    int GetFontHeight() const { return fontheight; }
    int GetMaxTextLen() const { return maxtextlen; }
    const QFont& GetFont() const { return font; }
    bool IsLit(const Element& e) const { return e.lo <= value && value <= e.hi; }

    QColor framecolor = QColor(0, 0, 0);
    QColor textcolor = QColor(255, 255, 255);
    int align = 1; // 0 no texts, 1 texts left of the segments, 2 right of them
    bool autorefresh = true;

protected:
    void paintEvent(QPaintEvent*) override;
    // Runs when a new value was taken, before the repaint is asked for.
    virtual void Update() {}

private:
    void ApplyFont();

    float value = 0.0f;
    QColor backcolor = QColor(0, 0, 0);
    bool background = false;
    int segwidth = 15;
    int segheight = 7;
    int space = 0;
    std::vector<Element> elements;
    int maxtextlen = 0;
    QString fontname;
    QFont font;
    int fontheight = 15;
    int framesize = 1;
};
