#include "books/classeur.h"

#include "platform/erreur.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <memory>
#include <string>

namespace onde {

namespace {

// What a sheet holds at most.
constexpr qsizetype LignesMax = 1048576;
constexpr qsizetype ColonnesMax = 16384;
constexpr qsizetype CaracteresMax = 32767;

// In widths of a digit: room for the filter's button beside a header, and a cap so that
// one long address does not push the other columns out of sight.
constexpr double MargeCellule = 2;
constexpr double MargeEntete = 4;
constexpr double LargeurMin = 6;
constexpr double LargeurMax = 60;

struct FermeClasseur {
    void operator()(lxw_workbook* classeur) const {
        if (classeur)
            workbook_close(classeur);
    }
};

// Characters as the eye counts them: a pair of surrogates is one.
qsizetype Caracteres(QStringView texte) {
    qsizetype n = 0;
    for (QChar c : texte)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

double LargeurTexte(const QString& texte) {
    qsizetype plusLongue = 0;
    for (QStringView ligne : QStringView(texte).split(u'\n'))
        plusLongue = std::max(plusLongue, Caracteres(ligne));
    return double(plusLongue);
}

// The library prints widths and margins with the C library, whose decimal point is the
// process's LC_NUMERIC: a French system's comma makes a workbook that spreadsheets refuse.
// The workbook is made in the C locale on this thread alone, whatever the host set.
class NombresEnLocaleC {
public:
#ifdef Q_OS_WIN
    NombresEnLocaleC() : m_mode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
        if (const char* actuelle = std::setlocale(LC_NUMERIC, nullptr))
            m_ancienne = actuelle;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~NombresEnLocaleC() {
        if (!m_ancienne.empty())
            std::setlocale(LC_NUMERIC, m_ancienne.c_str());
        if (m_mode != -1)
            _configthreadlocale(m_mode);
    }

private:
    int m_mode;
    std::string m_ancienne;
#else
    NombresEnLocaleC() {
        // the process's locale for all else; newlocale takes it over, or leaves it to us
        if (const locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            m_c = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!m_c)
                freelocale(base);
        }
        if (m_c)
            m_ancienne = uselocale(m_c);
    }
    ~NombresEnLocaleC() {
        if (m_c) {
            uselocale(m_ancienne);
            freelocale(m_c);
        }
    }

private:
    locale_t m_c = nullptr;
    locale_t m_ancienne = nullptr;
#endif
    NombresEnLocaleC(const NombresEnLocaleC&) = delete;
    NombresEnLocaleC& operator=(const NombresEnLocaleC&) = delete;
};

ErreurFichier ErreurPreparation(const QTemporaryDir& dossier) {
    return ErreurFichier(
        QStringLiteral("Impossible de préparer le classeur dans le dossier temporaire « %1 ».")
            .arg(QDir::toNativeSeparators(dossier.path())));
}

} // namespace

QByteArray OctetsClasseur(const TableClasseur& table) {
    if (table.lignes.size() > LignesMax)
        throw ErreurFichier(
            QStringLiteral("La liste a %1 lignes : une feuille de classeur n'en tient que %2.")
                .arg(table.lignes.size())
                .arg(LignesMax));
    qsizetype colonnes = 0;
    for (const QStringList& ligne : table.lignes) {
        colonnes = std::max(colonnes, ligne.size());
        for (const QString& cellule : ligne)
            if (cellule.size() > CaracteresMax)
                throw ErreurFichier(QStringLiteral("Un champ de la liste a plus de %1 "
                                                   "caractères, le plus qu'une cellule de "
                                                   "classeur contienne.")
                                        .arg(CaracteresMax));
    }
    colonnes = std::min(colonnes, ColonnesMax);

    // The library writes only to a file; a folder of our own keeps it from other users.
    // Qt gives no temporary folder when the system's does not exist: never the current one.
    const QString temporaires = QDir::tempPath();
    if (temporaires.isEmpty())
        throw ErreurFichier(QStringLiteral("Le dossier temporaire du système est introuvable : "
                                           "le classeur ne peut pas y être préparé."));
    QTemporaryDir dossier(QDir(temporaires).filePath(QStringLiteral("classeur-XXXXXX")));
    if (!dossier.isValid())
        throw ErreurFichier(
            QStringLiteral("Impossible de créer un dossier temporaire pour le classeur dans "
                           "« %1 ».")
                .arg(QDir::toNativeSeparators(temporaires)));
    const QString chemin = dossier.filePath(QStringLiteral("classeur.xlsx"));
    const QByteArray cheminLocal = QFile::encodeName(chemin);
    QByteArray dossierLocal = QFile::encodeName(dossier.path());

    QByteArray titre = table.titre.toUtf8();
    const QByteArray feuille = table.feuille.toUtf8();
    QByteArray programme = QByteArrayLiteral("Convertisseur ONDE");

    const NombresEnLocaleC nombres;
    lxw_workbook_options options{};
    options.tmpdir = dossierLocal.data();
    std::unique_ptr<lxw_workbook, FermeClasseur> classeur(
        workbook_new_opt(cheminLocal.constData(), &options));
    if (!classeur)
        throw ErreurPreparation(dossier);

    lxw_doc_properties proprietes{};
    proprietes.title = titre.data();
    proprietes.author = programme.data();
    proprietes.company = programme.data();
    if (workbook_set_properties(classeur.get(), &proprietes) != LXW_NO_ERROR)
        throw ErreurPreparation(dossier);

    lxw_worksheet* page = workbook_add_worksheet(classeur.get(), feuille.constData());
    lxw_format* texte = workbook_add_format(classeur.get());
    lxw_format* entete = workbook_add_format(classeur.get());
    if (!page || !texte || !entete)
        throw ErreurPreparation(dossier);
    // "@": what is typed later into a cell stays text too
    format_set_num_format(texte, "@");
    format_set_num_format(entete, "@");
    format_set_bold(entete);

    std::vector<double> largeurs(size_t(colonnes), LargeurMin);
    for (qsizetype r = 0; r < table.lignes.size(); ++r) {
        const QStringList& ligne = table.lignes[r];
        lxw_format* format = r == 0 ? entete : texte;
        const double marge = r == 0 ? MargeEntete : MargeCellule;
        for (qsizetype c = 0; c < std::min(ligne.size(), colonnes); ++c) {
            const QByteArray valeur = ligne[c].toUtf8();
            if (worksheet_write_string(page, lxw_row_t(r), lxw_col_t(c), valeur.constData(),
                                       format) != LXW_NO_ERROR)
                throw ErreurPreparation(dossier);
            largeurs[size_t(c)] = std::max(largeurs[size_t(c)], LargeurTexte(ligne[c]) + marge);
        }
    }
    for (qsizetype c = 0; c < colonnes; ++c)
        if (worksheet_set_column(page, lxw_col_t(c), lxw_col_t(c),
                                 std::min(largeurs[size_t(c)], LargeurMax), texte) != LXW_NO_ERROR)
            throw ErreurPreparation(dossier);
    if (!table.lignes.isEmpty() && colonnes > 0) {
        worksheet_freeze_panes(page, 1, 0);
        if (worksheet_autofilter(page, 0, 0, lxw_row_t(table.lignes.size() - 1),
                                 lxw_col_t(colonnes - 1)) != LXW_NO_ERROR)
            throw ErreurPreparation(dossier);
        // printed, the header heads every page
        if (worksheet_repeat_rows(page, 0, 0) != LXW_NO_ERROR)
            throw ErreurPreparation(dossier);
    }
    // Printed on A4 landscape, every column on the page's width, as many pages down as
    // the rows take.
    worksheet_set_paper(page, 9);
    worksheet_set_landscape(page);
    worksheet_fit_to_pages(page, 1, 0);

    const lxw_error fin = workbook_close(classeur.release());
    if (fin != LXW_NO_ERROR)
        throw ErreurPreparation(dossier);

    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw ErreurFichier::Lecture(chemin);
    QByteArray octets = fichier.readAll();
    if (fichier.error() != QFileDevice::NoError)
        throw ErreurFichier::Lecture(chemin);
    return octets;
}

} // namespace onde
