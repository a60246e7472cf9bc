#pragma once
// For the tests that drive a whole run: a host that records what the run asks of it, a
// fixed moment, and extractions made on the spot.

#include "conversion/hote.h"
#include "extraction/entetes.h"
#include "platform/encodage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace onde::essai {

inline constexpr qint64 Mo = 1024 * 1024;

inline QDateTime Moment() {
    return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
}

// Records what the run asks of its host, in order.
class HoteEnregistreur : public HoteRun {
public:
    void Message(const QString& texte) override {
        messages << texte;
        journal << QStringLiteral("message");
    }
    void Bilan(const QString& texte, const std::vector<TParent>& liste) override {
        Message(texte);
        sansMél = liste;
    }
    QString LegendeBouton() const override { return legende; }
    void DefinirLegendeBouton(const QString& l) override {
        legende = l;
        journal << QStringLiteral("légende:") + l;
    }
    void ActiverBouton(bool a) override {
        actif = a;
        journal << (a ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    }
    void CurseurBouton(Curseur c) override {
        curseur = c;
        journal << (c == Curseur::Sablier ? QStringLiteral("sablier") : QStringLiteral("défaut"));
        if (c == Curseur::Defaut && quandCurseurDefaut)
            quandCurseurDefaut();
    }

    QStringList messages;
    // the contacts without e-mail the summary was given
    std::vector<TParent> sansMél;
    QStringList journal;
    QString legende = QStringLiteral("Lancer le traitement");
    bool actif = true;
    Curseur curseur = Curseur::Defaut;
    // Lets a test act once the books are written, before the messages.
    std::function<void()> quandCurseurDefaut;
};

// A header line of the given kind in the ANSI code page, with its CR LF.
inline QByteArray EnteteAnsi(TypeExtraction type) {
    QByteArray octets;
    EncoderAnsi(EntetesConnues()[size_t(type)], octets);
    return octets + "\r\n";
}

// `n` responsables, each with an e-mail.
inline QByteArray Responsables(int n) {
    QByteArray octets = EnteteAnsi(TypeExtraction::ExtractionResponsables);
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(i);
        octets += "M.;MARTIN;MARTIN;Paul" + k + ";1 rue des Lilas;69001;LYON;FRANCE;paul" + k +
                  "@exemple.fr;;0401020304;;0601020304;;;MARTIN;L\xe9o" + k +
                  ";01/02/2019;CP;;;;;;;;;;;\r\n";
    }
    return octets;
}

} // namespace onde::essai

#if defined(__SANITIZE_ADDRESS__)
#define ONDE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDE_ASAN 1
#endif
#endif
