/*
 * Builds a fixed-size dialog once in the constructor and refills its labels each time it is shown.
 * The caller sets the public fields first; showEvent then clears DXFileok and calls fill, which
 * turns those fields into the title and the five lines. OK and Cancel each store their answer in
 * DXFileok before closing, and the caller reads it there afterwards.
 */
#include "interchange/read/ui/file_header_dialog.h"

#include "platform/text/date_form.h"
#include "platform/text/twips.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/form_helpers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

FileHeaderDialog::FileHeaderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDXDisplay"));
    setWindowTitle(QStringLiteral("Form1"));
    // A title and a close box (as Cancel) only: a window that names none of
    // the frame's buttons is given all of them, minimise and maximise too.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(9450), TwipsToPixels(3945));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("vsTop"));
    auto *topLayout = new QVBoxLayout(top);
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("pnlTop"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    topLayout->addWidget(m_title);
    auto *frame = new QFrame(top);
    frame->setObjectName(QStringLiteral("ssFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(frame);
    // The index is both the place on the screen and the number in the object name, lblDX_0 to
    // lblDX_4. fill writes its texts by the same index, so a change of order or count here must be
    // matched there and in the size of m_lines.
    for (int i = 0; i < 5; ++i) {
        m_lines[i] = new QLabel(frame);
        m_lines[i]->setObjectName(QStringLiteral("lblDX_%1").arg(i));
        m_lines[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        frameLayout->addWidget(m_lines[i]);
    }
    m_lines[0]->setText(QStringLiteral("Loading File :"));
    topLayout->addWidget(frame);
    outer->addWidget(top, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("vsBottBott"));
    bottom->setFixedHeight(TwipsToPixels(480));
    auto *ok = new QPushButton(QStringLiteral("OK"), bottom);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    outer->addWidget(bottom);
    LayoutOkCancel(*this);

    connect(ok, &QPushButton::clicked, this, [this] {
        DXFileok = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        DXFileok = false;
        reject();
    });
    ui::setEnterButton(*this);
}

void FileHeaderDialog::showEvent(QShowEvent *event)
{
    // Closing by the title bar runs neither button handler, so the flag has to be false
    // beforehand. Without this, a dialog shown again after an OK would still report true.
    DXFileok = false;
    fill();
    PlaceForm(*this, 0.5f, 0.25f);
    QDialog::showEvent(event);
}

void FileHeaderDialog::fill()
{
    // The comparisons are case sensitive and include the dot: ".SD3" gives the SDIF title, while
    // ".sd3", ".DX2" or an empty type falls through to the DEXLINE II title.
    const bool ours = FileType == QLatin1String(".TDX") || FileType == QLatin1String(".OB3");
    const bool sdif = FileType == QLatin1String(".SD3");
    m_title->setText(ours       ? QStringLiteral("OMBREL Data Interchange File Information")
                         : sdif ? QStringLiteral("SDIF Information")
                                : QStringLiteral("DEXLINE II File Information"));
    m_lines[0]->setText(QStringLiteral("File selected : ") + DXFileName);
    m_lines[1]->setText(QStringLiteral("File purpose : ") + DXPurpose);
    m_lines[2]->setText((sdif ? QStringLiteral("by : ") : QStringLiteral("by OMBREL customer : ")) + Maker);
    m_lines[3]->setText(QStringLiteral("File created on ") + FormatShortDate(CreateDate));
    m_lines[4]->setText(QStringLiteral("File meet name : ") + MeetName);
}

} // namespace zt
