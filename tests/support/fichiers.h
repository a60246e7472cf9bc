#pragma once
// Files for the tests: fixtures, bytes, whole folders, and where two byte strings part.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>

// Readable QString values in GoogleTest's failure reports.
void PrintTo(const QString& texte, std::ostream* flux);

namespace onde::essai {

// A file under tests/data: Donnee("books/fiches_minimal.ldif").
QString Donnee(const QString& relatif);

// The whole file, or a marker naming it that no real content equals.
QByteArray LireOctets(const QString& chemin);
// Creates or replaces the file; false when it cannot be written.
bool EcrireOctets(const QString& chemin, const QByteArray& octets);

// Is the ANSI code page Windows-1252, the one the expected files are written in? Always
// off Windows; on Windows when it is the system's (a Western European Windows, or Wine
// in such a locale).
bool PageAnsi1252();

// Where two contents part, line by line (LF ends a line): empty when they are equal.
QString PremiereDifference(const QByteArray& attendu, const QByteArray& obtenu);

// Every file under `dossier`, hidden ones included, by path relative to it, with its
// bytes; with `avecDossiers`, each folder too, as "<dossier>".
std::map<QString, QByteArray> Arbre(const QString& dossier, bool avecDossiers = true);

// What tells two trees apart (Arbre), a line for each name that appeared, changed or
// disappeared: empty when they are the same, byte for byte.
QStringList Differences(const std::map<QString, QByteArray>& avant,
                        const std::map<QString, QByteArray>& apres);

} // namespace onde::essai
