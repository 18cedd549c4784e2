#pragma once

#include <QString>
#include <stdexcept>

// The one error the data layer and the local store raise: the text of the server or the store.
class DataError : public std::runtime_error {
  public:
    explicit DataError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

  private:
    QString m_text;
};
