#pragma once
// The browser's balance line: "caption:  amount" items between " | "
// separators, on one line while it fits its width; wider than that it goes
// on to further lines, each break at a separator, so that no amount is cut
// and none is parted from its caption or its "CR". The text itself (text())
// stays the one line.
#include <QLabel>

namespace zt {

class BalanceLineLabel final : public QLabel
{
public:
    explicit BalanceLineLabel(const QString &text, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lines the text takes in `width` pixels.
    QStringList linesFor(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zt
