#pragma once
// A symbol of the catalog at a fixed size, in one colour, as a widget of its own.
#include <QColor>
#include <QWidget>

#include <string>

namespace qb {

class SymbolView : public QWidget {
public:
    SymbolView(std::string name, int side, QColor colour, QWidget* parent = nullptr);
    void setSymbol(std::string name, QColor colour);
    const std::string& symbol() const { return name_; }
    const QColor& colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    QColor colour_;
};

} // namespace qb
