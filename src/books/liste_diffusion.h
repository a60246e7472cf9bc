#pragma once

#include "platform/fichier_texte.h"

#include <QString>
#include <QStringView>
#include <initializer_list>

namespace onde {

// Texts reused from one line to the next by AjouterMembre, kept by the book's writer.
struct TextesMembre {
    QString ligne;
    QString membre;
};

// A line of a book is a member of its list when it begins with "dn:" and holds "@"
// anywhere (an "@" in the name counts as well as one in the address): the member line
// is then the line with every "dn:" turned into "member:". Appends it to `membres` and
// returns true; returns false for any other line.
bool AjouterMembre(std::initializer_list<QStringView> ligne, EcrivainLignes& membres,
                   TextesMembre& textes);

// The list (a groupOfNames entry) of `membres`, already encoded and in their book order,
// that heads a book: its bytes in `encodage`, its closing empty line included.
QByteArray EcrireListeDiffusion(Encodage encodage, const QString& nomListe, QByteArrayView membres);

// The lines of that list before its members.
QByteArray EnteteListeDiffusion(Encodage encodage, const QString& nomListe);

} // namespace onde
