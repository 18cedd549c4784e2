/*
 * Each canvas call appends one line to calls. column() reads the text lines back for one x.
 */
#include "tests/support/recordingcanvas.h"

#include <stdexcept>

void RecordingCanvas::beginJob() {
    calls << "begin";
}

void RecordingCanvas::newPage() {
    calls << "page";
}

void RecordingCanvas::text(int x, int y, const QString& text, Align align) {
    // The old count is compared, so failAtText 0 throws on the first text. The failing text is
    // counted but not recorded.
    if (m_texts++ == failAtText)
        throw std::runtime_error("Printer macet");
    calls << QStringLiteral("%1 %2 %3 %4")
                 .arg(align == Align::Right ? "R" : "L")
                 .arg(x)
                 .arg(y)
                 .arg(text);
}

void RecordingCanvas::endJob() {
    calls << "end";
}

void RecordingCanvas::abortJob() {
    calls << "abort";
}

QStringList RecordingCanvas::column(int x) const {
    QStringList out;
    // The spaces around x keep x 10 from matching a line at x 100.
    const QString prefix = QStringLiteral(" %1 ").arg(x);
    for (const QString& call : calls) {
        if (call == "page") {
            out << call;
        } else if (call.mid(1).startsWith(prefix)) {
            const QStringList parts = call.split(' ');
            // For "L 10 165 1", parts[2] is the y and section() keeps the text with its spaces,
            // giving "165:1".
            out << parts[2] + ":" + call.section(' ', 3);
        }
    }
    return out;
}
