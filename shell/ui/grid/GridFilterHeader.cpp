#include "shell/ui/grid/GridFilterHeader.h"

#include <QLineEdit>

GridFilterHeader::GridFilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    connect(this, &QHeaderView::sectionResized, this, &GridFilterHeader::layoutEditors);
    connect(this, &QHeaderView::sectionMoved, this, &GridFilterHeader::layoutEditors);
    connect(this, &QHeaderView::sectionCountChanged, this, &GridFilterHeader::rebuildEditors);
}

void GridFilterHeader::setFiltersVisible(bool visible)
{
    if (filtersVisible_ == visible)
        return;
    filtersVisible_ = visible;
    rebuildEditors();
    updateGeometry();
}

int GridFilterHeader::editorHeight() const
{
    return filtersVisible_ ? fontMetrics().height() + 8 : 0;
}

int GridFilterHeader::titleHeight() const
{
    return height() - editorHeight();
}

QSize GridFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + editorHeight());
    return size;
}

void GridFilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QRect title = rect;
    title.setHeight(rect.height() - editorHeight());
    QHeaderView::paintSection(painter, title, logicalIndex);
}

void GridFilterHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    layoutEditors();
}

void GridFilterHeader::resizeEvent(QResizeEvent* event)
{
    QHeaderView::resizeEvent(event);
    layoutEditors();
}

void GridFilterHeader::rebuildEditors()
{
    const int wanted = filtersVisible_ ? count() : 0;
    while (editors_.size() > wanted) {
        delete editors_.takeLast();
        lastEmitted_.removeLast();
    }
    while (editors_.size() < wanted) {
        const int column = static_cast<int>(editors_.size());
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("filter%1").arg(column));
        editor->setClearButtonEnabled(true);
        const auto apply = [this, editor] {
            const int logical = static_cast<int>(editors_.indexOf(editor));
            if (logical < 0 || lastEmitted_[logical] == editor->text())
                return;
            lastEmitted_[logical] = editor->text();
            emit filterChanged(logical, editor->text());
        };
        connect(editor, &QLineEdit::returnPressed, this, apply);
        connect(editor, &QLineEdit::editingFinished, this, apply);
        editors_ << editor;
        lastEmitted_ << QString();
    }
    layoutEditors();
}

void GridFilterHeader::layoutEditors()
{
    const int top = titleHeight();
    const int h = editorHeight();
    for (int logical = 0; logical < editors_.size(); ++logical) {
        QLineEdit* editor = editors_[logical];
        if (isSectionHidden(logical) || h == 0) {
            editor->hide();
            continue;
        }
        editor->setGeometry(sectionViewportPosition(logical), top, sectionSize(logical), h);
        editor->show();
    }
}

QLineEdit* GridFilterHeader::filterEditor(int logicalIndex) const
{
    return logicalIndex >= 0 && logicalIndex < editors_.size() ? editors_[logicalIndex] : nullptr;
}

QString GridFilterHeader::filterText(int logicalIndex) const
{
    const QLineEdit* editor = filterEditor(logicalIndex);
    return editor ? editor->text() : QString();
}

void GridFilterHeader::setFilterText(int logicalIndex, const QString& text)
{
    if (QLineEdit* editor = filterEditor(logicalIndex)) {
        editor->setText(text);
        lastEmitted_[logicalIndex] = text;
    }
}

void GridFilterHeader::clearFilters()
{
    for (int logical = 0; logical < editors_.size(); ++logical)
        setFilterText(logical, QString());
}
