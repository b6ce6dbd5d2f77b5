#include "mainwindow/ViewerCommand.h"

namespace kvx::gui {

QStringList SplitViewerCommand(const QString& commandLine) {
  QStringList words;
  QString word;
  bool inWord = false;
  enum { Plain, Single, Double } quote = Plain;
  for (qsizetype i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine[i];
    if (quote == Single) {
      if (c == '\'') quote = Plain;
      else word += c;
    } else if (quote == Double) {
      if (c == '"') {
        quote = Plain;
      } else if (c == '\\' && i + 1 < commandLine.size() &&
                 QStringLiteral("\"\\$`").contains(commandLine[i + 1])) {
        word += commandLine[++i];
      } else {
        word += c;
      }
    } else if (c.isSpace()) {
      if (inWord) words << word;
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '\'') quote = Single;
      else if (c == '"') quote = Double;
      else if (c == '\\' && i + 1 < commandLine.size()) word += commandLine[++i];
      else word += c;
    }
  }
  if (inWord) words << word;
  return words;
}

}  // namespace kvx::gui
