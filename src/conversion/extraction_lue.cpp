#include "conversion/extraction_lue.h"

#include "platform/erreur.h"

#include <QFileInfo>
#include <atomic>

namespace onde {

namespace {
std::atomic<qsizetype> lectures{0};
} // namespace

ExtractionLue LireExtraction(const QString& chemin) {
    ExtractionLue extraction;
    extraction.chemin = chemin;
    const QFileInfo info(chemin);
    if (chemin.isEmpty() || !info.exists() || info.isDir())
        return extraction;
    ++lectures;
    try {
        extraction.lignes = ChargerExtraction(chemin);
    } catch (...) {
        // Recognition reads the first line alone: a file whose first line can be read is
        // recognised as before, and the failure goes to the run.
        const std::exception_ptr echec = std::current_exception();
        try {
            extraction.reconnaissance = TypeFichier(chemin);
        } catch (...) {
            extraction.echecReconnaissance = std::current_exception();
            return extraction;
        }
        if (extraction.reconnaissance.reconnue())
            extraction.echecLecture = echec;
        return extraction;
    }
    if (extraction.lignes.empty()) {
        extraction.echecReconnaissance = std::make_exception_ptr(ErreurIndex(0));
        return extraction;
    }
    extraction.reconnaissance = TypePremiereLigne(extraction.lignes[0]);
    // what is not an extraction is not kept
    if (!extraction.reconnaissance.reconnue())
        extraction.lignes = Lignes();
    return extraction;
}

qsizetype LecturesDExtraction() {
    return lectures.load();
}

} // namespace onde
