#pragma once
// The program's style: the platform's own, with tall frames painted in
// bands and grid headings that never turn bold.
//
// The raster engine hands each fill or line of more than about a hundred
// rows to a pool of threads in pieces and waits for them. For a window's
// tab frames, the hand-over costs more than the painting: a good part of a
// window's first paint went to waking those threads. This style paints such
// a frame once per band of fewer rows, each time clipped to its band, so that
// every piece stays on the painting thread. The bands share no pixel and
// together cover the whole plane: the pixels are the platform style's own.
// (Scroll bars are left whole: the platform style does not paint them the
// same when they are clipped.)
#include <QProxyStyle>

namespace zt::ui {

class BandedStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    // Over `base` (the style named `baseName`), which it owns.
    BandedStyle(QStyle *base, const QString &baseName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Grid headings keep their caption's weight whichever column holds the
    // current cell: a heading drawn bold for the current column would not fit
    // the column sized for its caption.
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
};

// Puts the program's style in place of the application's, once the
// application object exists (again, it does nothing).
void UseProgramStyle();
// A new program style, for a proxy style of some widgets' own to take as its
// base (and own).
QStyle *NewProgramStyle();

} // namespace zt::ui
