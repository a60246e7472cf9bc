#include "styles.h"

#include "dialogues.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace onde {

namespace {

const QString Systeme = QStringLiteral("Windows");

QString g_actif = Systeme;

struct StyleEmbarque {
    QString nom;
    QPalette (*palette)();
    const char* feuille;
};

QPalette PaletteGlossy() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xe9, 0xef, 0xf6));
    p.setColor(QPalette::WindowText, QColor(0x14, 0x22, 0x33));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf2, 0xf6, 0xfb));
    p.setColor(QPalette::Text, QColor(0x14, 0x22, 0x33));
    p.setColor(QPalette::Button, QColor(0xdc, 0xe7, 0xf4));
    p.setColor(QPalette::ButtonText, QColor(0x14, 0x22, 0x33));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6d, 0xb5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    p.setColor(QPalette::ToolTipText, QColor(0x14, 0x22, 0x33));
    p.setColor(QPalette::PlaceholderText, QColor(0x6b, 0x7b, 0x8e));
    p.setColor(QPalette::Link, QColor(0x1d, 0x5f, 0xb0));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x96, 0xa3));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8a, 0x96, 0xa3));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x30, 0x3c, 0x4a));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf7, 0xf9, 0xfc));
    return p;
}

const char FeuilleGlossy[] = R"(
QPushButton {
  color: #142233; border: 1px solid #7d9cc0; border-radius: 5px; padding: 3px 10px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.48 #e6eff9,
                              stop:0.52 #cfe0f4, stop:1 #e4eefa);
}
QPushButton:hover {
  border-color: #4f83c2;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.48 #eef5fc,
                              stop:0.52 #d9e9fa, stop:1 #eef6ff);
}
QPushButton:pressed {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c4d8f0, stop:1 #e2edf9);
}
QPushButton:focus, QPushButton:default { border: 2px solid #2f6db5; }
QPushButton:disabled { color: #8a96a3; border-color: #b9c7d7; background: #eef2f7; }
QLineEdit {
  border: 1px solid #9fb5cf; border-radius: 3px; padding: 1px 4px; background: #ffffff;
  color: #142233;
}
QLineEdit:disabled { background: #f7f9fc; color: #303c4a; }
QGroupBox {
  border: 1px solid #a8bdd6; border-radius: 5px; margin-top: 8px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f9fd, stop:1 #e6eef8);
}
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #1d4f8c; }
QStatusBar {
  color: #3b4b5e; border-top: 1px solid #b9c9dc;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, stop:1 #dfe8f3);
}
QToolTip { color: #142233; background: #fffbe6; border: 1px solid #c9b87a; }
)";

QPalette PaletteRubis() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x3a, 0x3c, 0x40));
    p.setColor(QPalette::WindowText, QColor(0xec, 0xec, 0xee));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2b, 0x2e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x34, 0x38));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Button, QColor(0x4a, 0x4c, 0x51));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Highlight, QColor(0xb3, 0x1b, 0x3a));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2b, 0x2e));
    p.setColor(QPalette::ToolTipText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::PlaceholderText, QColor(0xa5, 0xa8, 0xae));
    p.setColor(QPalette::Link, QColor(0xff, 0x6b, 0x86));
    p.setColor(QPalette::Light, QColor(0x5a, 0x5c, 0x62));
    p.setColor(QPalette::Midlight, QColor(0x50, 0x52, 0x57));
    p.setColor(QPalette::Mid, QColor(0x32, 0x33, 0x37));
    p.setColor(QPalette::Dark, QColor(0x24, 0x25, 0x28));
    p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x16));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8c, 0x8f, 0x95));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8c, 0x8f, 0x95));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xd0, 0xd1, 0xd5));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x30, 0x31, 0x35));
    return p;
}

const char FeuilleRubis[] = R"(
QPushButton {
  color: #f4f4f6; border: 1px solid #232427; border-radius: 4px; padding: 3px 10px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5d6066, stop:1 #43454a);
}
QPushButton:hover { border-color: #c2284a;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #686b72, stop:1 #4a4c52); }
QPushButton:pressed {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8e1530, stop:1 #b31b3a);
}
QPushButton:focus, QPushButton:default { border: 2px solid #c2284a; }
QPushButton:disabled { color: #8c8f95; background: #414347; border-color: #2e2f33; }
QLineEdit, QComboBox {
  border: 1px solid #222326; border-radius: 3px; padding: 1px 4px; background: #2a2b2e;
  color: #f2f2f4;
}
QLineEdit:disabled { background: #303135; color: #d0d1d5; }
QComboBox:hover { border-color: #c2284a; }
QComboBox QAbstractItemView { background: #2a2b2e; color: #f2f2f4;
  selection-background-color: #b31b3a; }
QGroupBox { border: 1px solid #55585e; border-radius: 5px; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #ff8aa0; }
QStatusBar { color: #c9cbd0; background: #2c2d31; border-top: 2px solid #b31b3a; }
QToolTip { color: #f2f2f4; background: #2a2b2e; border: 1px solid #b31b3a; }
)";

QPalette PaletteSombre() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    p.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xd7));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::PlaceholderText, QColor(0x9d, 0x9d, 0x9d));
    p.setColor(QPalette::Link, QColor(0x4c, 0xa3, 0xef));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x46, 0x46, 0x46));
    p.setColor(QPalette::Mid, QColor(0x2f, 0x2f, 0x2f));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xd4, 0xd4, 0xd4));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x24, 0x24, 0x24));
    return p;
}

const char FeuilleSombre[] = R"(
QPushButton {
  color: #f0f0f0; background: #3c3c3c; border: 1px solid #5a5a5a; border-radius: 0px;
  padding: 3px 10px;
}
QPushButton:hover { background: #474747; border-color: #0078d7; }
QPushButton:pressed { background: #0063b1; }
QPushButton:focus, QPushButton:default { border: 2px solid #0078d7; }
QPushButton:disabled { color: #7a7a7a; background: #333333; border-color: #404040; }
QLineEdit, QComboBox {
  border: 1px solid #5a5a5a; padding: 1px 4px; background: #1e1e1e; color: #f0f0f0;
}
QLineEdit:disabled { background: #242424; color: #d4d4d4; border-color: #404040; }
QComboBox:hover { border-color: #0078d7; }
QComboBox QAbstractItemView { background: #2b2b2b; color: #f0f0f0;
  selection-background-color: #0078d7; }
QGroupBox { border: 1px solid #4a4a4a; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QStatusBar { color: #cfcfcf; background: #1f1f1f; border-top: 1px solid #3a3a3a; }
QToolTip { color: #f0f0f0; background: #2b2b2b; border: 1px solid #767676; }
)";

const StyleEmbarque Embarques[] = {
    {QStringLiteral("Glossy"), PaletteGlossy, FeuilleGlossy},
    {QStringLiteral("Ruby Graphite"), PaletteRubis, FeuilleRubis},
    {QStringLiteral("Windows10 Dark"), PaletteSombre, FeuilleSombre},
};

bool MemeNom(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList NomsDesStyles() {
    QStringList noms{Systeme};
    for (const StyleEmbarque& style : Embarques)
        noms << style.nom;
    return noms;
}

QString StyleActif() {
    return g_actif;
}

bool AppliquerStyle(const QString& nom) {
    if (MemeNom(nom, Systeme)) {
        QStyle* style = QStyleFactory::create(Systeme);
        if (!style)
            style = QStyleFactory::create(QStringLiteral("Fusion"));
        qApp->setStyleSheet(QString());
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
        g_actif = Systeme;
        return true;
    }
    for (const StyleEmbarque& embarque : Embarques) {
        if (!MemeNom(nom, embarque.nom))
            continue;
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(embarque.palette());
        qApp->setStyleSheet(QString::fromUtf8(embarque.feuille));
        g_actif = embarque.nom;
        return true;
    }
    Dialogues::Boite(nullptr, Dialogues::Genre::ErreurStyle,
                     QStringLiteral("Style '%1' non trouvé").arg(nom));
    return false;
}

} // namespace onde
