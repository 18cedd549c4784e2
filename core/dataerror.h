#pragma once

#include <QString>
#include <stdexcept>

// The one error the data layer and the local store raise: the text of the server or the store,
// and the server's error number when the server raised it (0 otherwise).
class DataError : public std::runtime_error {
  public:
    explicit DataError(const QString& text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    QString text() const { return m_text; }
    int code() const { return m_code; }

  private:
    QString m_text;
    int m_code;
};
