#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace onde {

// The place of the first CR or LF of `texte` from `depuis` on; the text's size when there
// is none.
qsizetype FinDeLigne(QStringView texte, qsizetype depuis = 0);

// Calls `f(debut, longueur)` for each line of `texte`: a line ends at CR, at LF or at
// CR LF; after a line end one CR then one LF are consumed. A final line break gives no
// empty last line; an empty text gives no line; an empty line inside the text stays.
template <typename F> void PourChaqueLigne(QStringView texte, F&& f) {
    const qsizetype n = texte.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype debut = i;
        i = FinDeLigne(texte, i);
        f(debut, i - debut);
        if (i < n && texte[i] == u'\r')
            ++i;
        if (i < n && texte[i] == u'\n')
            ++i;
    }
}

// The text of `octets`: UTF-8, UTF-16 LE or UTF-16 BE by their byte-order mark (the mark
// dropped, any further one kept as U+FEFF), else the ANSI code page.
QString DecoderTexte(QByteArrayView octets);

// Where the lines start in a text of one byte per character (the ANSI code page), found in
// its bytes as they are read, piece by piece, by the rule of PourChaqueLigne.
class DebutsDeLignes {
public:
    explicit DebutsDeLignes(qsizetype tailleAttendue = 0);
    // The next piece of the bytes.
    void ajouter(QByteArrayView piece);
    // Every line's start, then the size of the whole: the table Lignes keeps.
    std::vector<qsizetype> finir();

private:
    std::vector<qsizetype> m_debuts;
    qsizetype m_vus = 0;
    bool m_crEnSuspens = false; // the last piece ended on a CR
};

// A text loaded whole and cut into lines. The text is held once; a line is a view
// into it, so cutting a large file allocates nothing per line.
class Lignes {
public:
    Lignes() = default;

    // Cuts `texte` into lines (PourChaqueLigne).
    static Lignes DepuisTexte(QString texte);

    // DecoderTexte, then DepuisTexte.
    static Lignes DepuisOctets(QByteArrayView octets);

    qsizetype size() const { return m_debuts.empty() ? 0 : qsizetype(m_debuts.size()) - 1; }
    bool empty() const { return size() == 0; }

    // No bounds check.
    QStringView operator[](qsizetype i) const {
        // A line runs to the next one's start, less its line end: CR LF, CR or LF, or none
        // for a last line without one. No line holds a CR or an LF of its own.
        const qsizetype debut = m_debuts[size_t(i)];
        qsizetype fin = m_debuts[size_t(i) + 1];
        const char16_t* d = reinterpret_cast<const char16_t*>(m_texte.constData());
        if (fin > debut && (d[fin - 1] == u'\n' || d[fin - 1] == u'\r')) {
            --fin;
            if (fin > debut && d[fin] == u'\n' && d[fin - 1] == u'\r')
                --fin;
        }
        return QStringView(d + debut, fin - debut);
    }
    // Raises ErreurIndex("Index de liste hors limites (i)") when out of range.
    QStringView at(qsizetype i) const;

    // The whole text the lines view into; a copy shares it without copying characters.
    const QString& texte() const { return m_texte; }

private:
    friend Lignes ChargerLignes(const QString& chemin);

    QString m_texte;
    // Where each line starts, then the text's size: one number a line, which for a large
    // extraction is memory the run keeps to the end.
    std::vector<qsizetype> m_debuts;
};

// Loads a whole text file into lines (see Lignes::DepuisOctets).
// Raises ErreurFichier, with a French message naming the file, when it cannot be
// opened or read.
Lignes ChargerLignes(const QString& chemin);

// Only the first line of a text file, by the same rules; the empty optional when the
// file holds no line at all. Reads no more of the file than it needs.
// Raises ErreurFichier like ChargerLignes.
std::optional<QString> ChargerPremiereLigne(const QString& chemin);

// The same file read as UTF-8, for a text saved without byte-order mark: nothing when the
// file has a mark, or when its bytes are not valid UTF-8 throughout. Raises ErreurFichier
// like ChargerLignes.
std::optional<Lignes> ChargerLignesUtf8(const QString& chemin);

// Its first line read as UTF-8: nothing when the file has a mark or holds no line, or when
// the bytes of that line are not valid UTF-8. Reads no more of the file than it needs.
std::optional<QString> ChargerPremiereLigneUtf8(const QString& chemin);

// Whether the file has no byte-order mark and its bytes are valid UTF-8 throughout; read a
// piece at a time. Raises ErreurFichier like ChargerLignes.
bool FichierUtf8SansMarque(const QString& chemin);

// Whether `octets` are valid UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing past U+10FFFF.
bool Utf8Valide(QByteArrayView octets);

} // namespace onde
