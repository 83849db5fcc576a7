// SPDX-License-Identifier: GPL-3.0-or-later
#include "SAbutBox.h"

#include <QStyle>

#include "Accessibility.h"

// The icon's pixels, made at build time: 32x32 the XPM as drawn, 64 and 128
// the scalable drawing rendered, for high-dpi screens.  Made into pixmaps
// directly, they need no image reader: none of Qt's image format plugins or
// icon engines is loaded for them.  This is the one unit that includes them.
#include "ZumbarokIconPixels.h"

TAboutBox* AboutBox = nullptr;

namespace {

QPixmap IconPixmap(const ZumbarokIconPixels& pixels) {
  // The image only borrows the pixels; the pixmap is a copy of its own.
  return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels.argb), pixels.size,
                                   pixels.size, QImage::Format_ARGB32_Premultiplied));
}

}  // namespace

QPixmap ZumbarokPixmap() {
  return IconPixmap(kZumbarokIconPixels[0]);
}

QIcon ZumbarokIcon() {
  QIcon icon;
  for (const ZumbarokIconPixels& pixels : kZumbarokIconPixels) icon.addPixmap(IconPixmap(pixels));
  return icon;
}

// ---------------------------------------------------------------------------
// The About box

TAboutBox::TAboutBox() : TForm(tr("О программе"), 242, 164) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetDesignedPosition(215, 135);  // not centred
  QWidget* c = Client();

  // Made first, so that it lies beneath the icon and the texts it frames.
  Bevel1 = new QFrame(c);
  Bevel1->setGeometry(8, 8, 225, 113);
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);  // an etched, lowered line
  Bevel1->setLineWidth(1);
  Bevel1->setMidLineWidth(0);

  // Its own font, larger and bold, is given when the box is first shown
  // (showEvent): measuring text in it loads a face of its own, and the start
  // need not pay for that before the main window is drawn.
  Label1 = new TLabel(c, tr("Зумбарок"), 66, 16, 0, 20, true);

  Label2 = new TLabel(c, tr("Версия 1.2"), 142, 40, 55, 13, true);
  Label4 = new TLabel(c, tr("14 октября 2000 г."), 134, 72, 94, 13, true);

  Image1 = new QLabel(c);
  // Drawn at the screen's own resolution: sharp at any scale factor.
  Image1->setPixmap(ZumbarokIcon().pixmap(QSize(32, 32), Image1->devicePixelRatioF()));
  Image1->setGeometry(14, 16, 32, 32);
  Image1->setAccessibleName(tr("Значок игры"));

  Label5 = new TLabel(c, tr("Оригинальный алгоритм - май 2000 г."), 32, 96, 193, 13, true);

  BitBtn1 = new TButton(c, tr("OK"), 81, 128, 75, 25);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn1->setDefault(true);  // drawn as the default button
  DefaultButton = BitBtn1;    // Return closes the box; there is no cancel button

  BitBtn1->OnClick = [this](QObject* s) { BitBtn1Click(s); };
  DescribeDialog(this, {Label1->Caption(), Label2->Caption(), Label4->Caption(), Label5->Caption()});
}

void TAboutBox::showEvent(QShowEvent* e) {
  if (!titleFont_) {
    titleFont_ = true;
    QFont title = DesignFont(true);
    title.setPixelSize(16);
    Label1->setFont(title);
    Label1->SetCaption(Label1->Caption());  // sizes itself again, in its own font
  }
  TForm::showEvent(e);
}

void TAboutBox::BitBtn1Click(QObject*) {
  ModalResult = mrOk;
  Close();
}
