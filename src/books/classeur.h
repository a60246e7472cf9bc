#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace onde {

// A table for a spreadsheet: its first row is the header.
struct TableClasseur {
    QString feuille; // the sheet's name
    QString titre;   // the document's title
    QList<QStringList> lignes;
};

// The table as the bytes of an .xlsx workbook of one sheet. Every cell is text, so that a
// phone number keeps its leading 0 and "+33 6…" stays a text; the header is bold, stays
// in view and carries a filter; each column is as wide as its longest text. It prints on
// A4 landscape, its columns fitted to the page's width, the header on every page. The workbook
// is built in a private temporary folder, removed before returning. Raises ErreurFichier
// with a message for the user on failure.
QByteArray OctetsClasseur(const TableClasseur& table);

} // namespace onde
