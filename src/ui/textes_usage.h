#pragma once

#include "conversion/verification.h"

#include <QString>

namespace onde {

// A usage problem (VerifierParametres, VerifierFormatNomme) in the window's words, which
// name its boxes and fields, never a command-line option.
QString TexteProblemeUsage(const Probleme& probleme);

} // namespace onde
