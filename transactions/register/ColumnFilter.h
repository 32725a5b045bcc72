#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

// What the user typed into a column filter of the register, read as an operator and values:
//
//   text            the value contains the text (any case); for dates: the date itself
//   =text           exactly this value (any case)
//   <>text          anything but this value (empty cells included)
//   >, >=, <, <=    compared with the value (dates by date)
//   'a','b'         exactly one of these values; a quote inside a value is doubled ('O''Brien')
//
// The text is never part of a statement: each value is bound as a parameter.
struct ColumnFilter
{
    enum class Op { None, Contains, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, OneOf };

    Op op = Op::None;
    QStringList values;

    static ColumnFilter parse(const QString& text);
    bool isEmpty() const { return op == Op::None; }
};

// A filter value that cannot be read (a date that is not one); the text is meant for the user.
class ColumnFilterError : public std::runtime_error
{
public:
    explicit ColumnFilterError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};
