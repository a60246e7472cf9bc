#include "styles.h"

#include "dialogues.h"
#include "platform/texte.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

namespace onde {

namespace {

const QString Systeme = QStringLiteral("Windows");

QString g_actif = Systeme;

// The colours of a carried style, from which its palette is made.
struct Teintes {
    QRgb fenetre, texte, base, baseAlternee, bouton, surbrillance, bulle, indication, lien;
    QRgb clair, miClair, moyen, sombre, ombre;
    QRgb texteInactif, saisieInactive, baseInactive;
};

QPalette Palette(const Teintes& t) {
    QPalette p;
    p.setColor(QPalette::Window, QColor(t.fenetre));
    p.setColor(QPalette::WindowText, QColor(t.texte));
    p.setColor(QPalette::Base, QColor(t.base));
    p.setColor(QPalette::AlternateBase, QColor(t.baseAlternee));
    p.setColor(QPalette::Text, QColor(t.texte));
    p.setColor(QPalette::Button, QColor(t.bouton));
    p.setColor(QPalette::ButtonText, QColor(t.texte));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(t.surbrillance));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(t.bulle));
    p.setColor(QPalette::ToolTipText, QColor(t.texte));
    p.setColor(QPalette::PlaceholderText, QColor(t.indication));
    p.setColor(QPalette::Link, QColor(t.lien));
    p.setColor(QPalette::Light, QColor(t.clair));
    p.setColor(QPalette::Midlight, QColor(t.miClair));
    p.setColor(QPalette::Mid, QColor(t.moyen));
    p.setColor(QPalette::Dark, QColor(t.sombre));
    p.setColor(QPalette::Shadow, QColor(t.ombre));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(t.texteInactif));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(t.texteInactif));
    // The two path boxes are always disabled and must stay legible.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(t.saisieInactive));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(t.baseInactive));
    return p;
}

const Teintes TeintesGlossy = {0xe9eff6, 0x142233, 0xffffff, 0xf2f6fb, 0xdce7f4, 0x2f6db5,
                               0xfffbe6, 0x6b7b8e, 0x1d5fb0, 0xffffff, 0xe3eaf3, 0xb8c6d6,
                               0x8a9bb0, 0x5a6a7e, 0x8a96a3, 0x303c4a, 0xf7f9fc};

const Teintes TeintesRubis = {0x3a3c40, 0xf0f0f2, 0x2a2b2e, 0x333438, 0x4a4c51, 0xb31b3a,
                              0x2a2b2e, 0xa5a8ae, 0xff6b86, 0x5a5c62, 0x505257, 0x323337,
                              0x242528, 0x141416, 0x8c8f95, 0xd0d1d5, 0x303135};

const Teintes TeintesSombre = {0x2b2b2b, 0xf0f0f0, 0x1e1e1e, 0x262626, 0x3c3c3c, 0x0078d7,
                               0x2b2b2b, 0x9d9d9d, 0x4ca3ef, 0x505050, 0x464646, 0x2f2f2f,
                               0x1a1a1a, 0x0a0a0a, 0x808080, 0xd4d4d4, 0x242424};

struct StyleEmbarque {
    QString nom;
    const Teintes* teintes;
    const char* feuille;
};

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
    {QStringLiteral("Glossy"), &TeintesGlossy, FeuilleGlossy},
    {QStringLiteral("Ruby Graphite"), &TeintesRubis, FeuilleRubis},
    {QStringLiteral("Windows10 Dark"), &TeintesSombre, FeuilleSombre},
};

double Luminance(const QColor& c) {
    auto lineaire = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineaire(c.redF()) + 0.7152 * lineaire(c.greenF()) +
           0.0722 * lineaire(c.blueF());
}

// Check boxes and radio buttons draw their square in the Base colour with an outline
// drawn from the Window colour: on a dark window both vanish. They get a light square
// with a dark mark there, and the style's own palette elsewhere.
void PaletteDesCases(const QPalette& palette) {
    QPalette cases = palette;
    if (Luminance(palette.color(QPalette::Window)) < 0.2) {
        for (auto groupe : {QPalette::Active, QPalette::Inactive}) {
            cases.setColor(groupe, QPalette::Base, QColor(0xe6, 0xe6, 0xe8));
            cases.setColor(groupe, QPalette::Text, QColor(0x14, 0x14, 0x16));
        }
        cases.setColor(QPalette::Disabled, QPalette::Base, QColor(0x80, 0x80, 0x84));
        cases.setColor(QPalette::Disabled, QPalette::Text, QColor(0x30, 0x30, 0x32));
    }
    QApplication::setPalette(cases, "QCheckBox");
    QApplication::setPalette(cases, "QRadioButton");
}

// The colours the window was drawn with, kept wherever they read well.
const QColor SuiviVoulu(0x00, 0x66, 0xcc);
const QColor ExtractionVoulue(0xff, 0x00, 0xff);

} // namespace

double Contraste(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CouleurLisible(const QColor& voulue, const QColor& fond) {
    constexpr double Seuil = 4.5;
    if (Contraste(voulue, fond) >= Seuil)
        return voulue;
    const bool fondClair = Luminance(fond) > 0.18;
    float h, s, l, a;
    voulue.getHslF(&h, &s, &l, &a);
    // Lightness moves by small steps so the colour stays as close as it can.
    for (int pas = 1; pas <= 100; ++pas) {
        const float nouvelle =
            fondClair ? l * (1.0f - pas / 100.0f) : l + (1.0f - l) * pas / 100.0f;
        const QColor essai = QColor::fromHslF(h, s, nouvelle, a);
        if (Contraste(essai, fond) >= Seuil)
            return essai.toRgb();
    }
    return fondClair ? QColor(Qt::black) : QColor(Qt::white);
}

CouleursEtiquettes CouleursDuStyle() {
    const QColor fond = QApplication::palette().color(QPalette::Window);
    return {CouleurLisible(SuiviVoulu, fond), CouleurLisible(ExtractionVoulue, fond)};
}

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
    if (MemeTexteSansCasse(nom, Systeme)) {
        QStyle* style = QStyleFactory::create(Systeme);
        if (!style)
            style = QStyleFactory::create(QStringLiteral("Fusion"));
        qApp->setStyleSheet(QString());
        QApplication::setStyle(style);
        QPalette palette = style->standardPalette();
        // The path boxes are disabled for good: their text must stay legible.
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
        QApplication::setPalette(palette);
        PaletteDesCases(palette);
        g_actif = Systeme;
        return true;
    }
    for (const StyleEmbarque& embarque : Embarques) {
        if (!MemeTexteSansCasse(nom, embarque.nom))
            continue;
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const QPalette palette = Palette(*embarque.teintes);
        QApplication::setPalette(palette);
        PaletteDesCases(palette);
        qApp->setStyleSheet(QString::fromUtf8(embarque.feuille));
        g_actif = embarque.nom;
        return true;
    }
    Dialogues::Boite(nullptr, Dialogues::Genre::ErreurStyle,
                     QStringLiteral("Style '%1' non trouvé").arg(nom));
    return false;
}

} // namespace onde
