// The program's style paints tall frames in bands: the pixels are the
// platform style's own, for the whole window or a part of it.
#include "platform/ui/banded_style.h"
#include "support/test_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zt::ui {
namespace {

// A window of tall controls: a tab frame round a group box, a list's frame
// and its scroll bars, a loose scroll bar half scrolled.
struct Window
{
    QWidget root;
    Window(QStyle *style, int height)
    {
        auto *layout = new QVBoxLayout(&root);
        auto *tabs = new QTabWidget;
        auto *page = new QWidget;
        auto *group = new QGroupBox(QStringLiteral("Method"));
        (new QVBoxLayout(group))->addWidget(new QLabel(QStringLiteral("Mail && Email")));
        (new QVBoxLayout(page))->addWidget(group);
        tabs->addTab(page, QStringLiteral("&Invoices"));
        tabs->addTab(new QWidget, QStringLiteral("Close-&Out"));
        layout->addWidget(tabs, 2);
        auto *list = new QTableView;
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(list, 2);
        auto *bar = new QScrollBar(Qt::Vertical);
        bar->setRange(0, 100);
        bar->setValue(50);
        bar->setMinimumHeight(300);
        layout->addWidget(bar, 1);
        for (QWidget *w : root.findChildren<QWidget *>())
            w->setStyle(style);
        root.setStyle(style);
        root.resize(360, height);
    }

    QImage shot(const QRect &clip = {})
    {
        QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        root.render(&image, {}, clip.isNull() ? QRegion() : QRegion(clip));
        return image;
    }
};

TEST(BandedStyleTest, PaintsThePlatformStylesPixels)
{
    const QString name = QStyleFactory::keys().contains(QStringLiteral("Fusion"), Qt::CaseInsensitive)
        ? QStringLiteral("Fusion")
        : QStyleFactory::keys().value(0);
    std::unique_ptr<QStyle> platform(QStyleFactory::create(name));
    std::unique_ptr<QStyle> banded(new BandedStyle(QStyleFactory::create(name), name));
    // Heights that put the bands' edges at other rows of the frames.
    for (const int height : {760, 601, 893}) {
        SCOPED_TRACE(height);
        Window plain(platform.get(), height);
        Window bands(banded.get(), height);
        // The whole window, and a part of it that cuts across bands.
        for (const QRect &clip : {QRect(), QRect(20, 90, 300, height - 260)}) {
            const QImage expected = plain.shot(clip);
            const QImage painted = bands.shot(clip);
            ASSERT_EQ(painted.size(), expected.size());
            EXPECT_EQ(test::DifferingPixels(painted, expected, QStringLiteral("banded_style")), 0)
                << "pixels differ from the platform style's (images saved in the working folder)";
        }
    }
    // The program's style is this one, once, over the platform style.
    UseProgramStyle();
    UseProgramStyle();
    EXPECT_NE(qobject_cast<const BandedStyle *>(QApplication::style()), nullptr);
}

} // namespace
} // namespace zt::ui
