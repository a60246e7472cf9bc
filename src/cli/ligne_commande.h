#pragma once

#include <QStringList>
#include <QTextStream>

namespace onde::cli {

// Exit statuses of onde2carnet.
enum CodeSortie : int {
    SortieSucces = 0,       // the run finished and found at least one contact
    SortieEchec = 1,        // the run failed, or recognition raised
    SortieUsage = 2,        // usage error or missing extraction
    SortieSansResultat = 3, // unrecognised extraction or no contact found
};

// How far a long run is, as a line on the error stream that rewrites itself: only when
// that stream is a terminal, and once the run has lasted `apresMs`.
struct Progression {
    bool active = false;
    qint64 apresMs = 500;
};

// The whole command line: `arguments` as QCoreApplication::arguments() gives them
// (the program's name first). Messages go to `sortie` and `erreurs`, each followed by
// one line feed.
int ExecuterLigneCommande(const QStringList& arguments, QTextStream& sortie, QTextStream& erreurs,
                          Progression progression = {});

// The French help text.
QString TexteAide();

} // namespace onde::cli
