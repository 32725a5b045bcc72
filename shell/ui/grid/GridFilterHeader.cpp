/*
 * A horizontal header that can show a line editor of filter text under each column title. The
 * header grows by editorHeight, titles are painted in its upper part, and layoutEditors places one
 * editor per logical section beneath its title whenever sections are resized or moved or the
 * header is laid out again. Editors are created or deleted to match count() when visibility or the
 * section count changes. An editor's text reaches filterChanged only through applyLater and apply,
 * which emit only when the text differs from the last text emitted or set for that column.
 */
#include "shell/ui/grid/GridFilterHeader.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>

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
    // The height hint changes with the editors, so the layout must ask for it again.
    updateGeometry();
}

int GridFilterHeader::editorHeight() const
{
    // Font height plus 8 pixels; e.g. a 16-pixel font gives 24. Zero while hidden, so the header
    // keeps its usual size.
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
    // Titles are painted in the upper part only; the editors cover the lower part.
    title.setHeight(rect.height() - editorHeight());
    QHeaderView::paintSection(painter, title, logicalIndex);
}

void GridFilterHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    // Runs after the base layout so the editors use the new section positions.
    layoutEditors();
}

void GridFilterHeader::resizeEvent(QResizeEvent* event)
{
    QHeaderView::resizeEvent(event);
    layoutEditors();
}

void GridFilterHeader::rebuildEditors()
{
    // Editors are indexed by logical section; lastEmitted_ is kept the same length as editors_.
    const int wanted = filtersVisible_ ? count() : 0;
    while (editors_.size() > wanted) {
        // A queued apply for a deleted editor finds its QPointer null and does nothing.
        delete editors_.takeLast();
        lastEmitted_.removeLast();
    }
    while (editors_.size() < wanted) {
        const int column = static_cast<int>(editors_.size());
        auto* editor = new QLineEdit(this);
        editor->setObjectName(QStringLiteral("filter%1").arg(column));
        editor->setClearButtonEnabled(true);
        connect(editor, &QLineEdit::returnPressed, this, [this, editor] { applyLater(editor); });
        // Return and leaving the editor both apply; the lastEmitted_ check keeps the second from
        // emitting again.
        connect(editor, &QLineEdit::editingFinished, this, [this, editor] { applyLater(editor); });
        // The clear button (or erasing every character) drops the filter at once.
        connect(editor, &QLineEdit::textEdited, this, [this, editor](const QString& text) {
            if (text.isEmpty())
                applyLater(editor);
        });
        editors_ << editor;
        lastEmitted_ << QString();
    }
    layoutEditors();
}

// The filter is applied once the key that asked for it is done: whoever applies it may rebuild
// the editor's suggestion list, which may be the very list handling that key.
void GridFilterHeader::applyLater(QLineEdit* editor)
{
    QMetaObject::invokeMethod(
        this, [this, target = QPointer<QLineEdit>(editor)] {
            if (target)
                apply(target);
        },
        Qt::QueuedConnection);
}

void GridFilterHeader::apply(QLineEdit* editor)
{
    const int logical = static_cast<int>(editors_.indexOf(editor));
    // Unknown editors and unchanged texts emit nothing, so a Return followed by focus loss emits
    // once.
    if (logical < 0 || lastEmitted_[logical] == editor->text())
        return;
    lastEmitted_[logical] = editor->text();
    emit filterChanged(logical, editor->text());
}

void GridFilterHeader::setFilterCompletions(int logicalIndex, const QStringList& names)
{
    QLineEdit* editor = filterEditor(logicalIndex);
    if (!editor)
        return;
    // A completer is reused only when its model is a QStringListModel; otherwise a new one is made
    // with case-insensitive substring matching.
    QCompleter* completer = editor->completer();
    auto* list = completer ? qobject_cast<QStringListModel*>(completer->model()) : nullptr;
    if (!list) {
        completer = new QCompleter(editor);
        list = new QStringListModel(completer);
        completer->setModel(list);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        editor->setCompleter(completer);
    }
    // An identical list is not set again, so the model is not reset under an open suggestion
    // popup.
    if (list->stringList() != names)
        list->setStringList(names);
}

void GridFilterHeader::layoutEditors()
{
    const int top = titleHeight();
    const int h = editorHeight();
    for (int logical = 0; logical < editors_.size(); ++logical) {
        QLineEdit* editor = editors_[logical];
        // Hidden sections, and the whole row while filters are hidden, keep their editors hidden.
        if (isSectionHidden(logical) || h == 0) {
            editor->hide();
            continue;
        }
        // sectionViewportPosition follows scrolling and moved sections, so each editor sits under
        // its title wherever it is shown.
        editor->setGeometry(sectionViewportPosition(logical), top, sectionSize(logical), h);
        editor->show();
    }
}

QLineEdit* GridFilterHeader::filterEditor(int logicalIndex) const
{
    // Out-of-range indices, and any index while filters are hidden, give nullptr.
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
        // setText does not raise textEdited, and recording the text as emitted keeps a later
        // Return or focus loss from emitting it, so text set here sends no filterChanged.
        editor->setText(text);
        lastEmitted_[logicalIndex] = text;
    }
}

void GridFilterHeader::clearFilters()
{
    // Emits no filterChanged for the cleared columns.
    for (int logical = 0; logical < editors_.size(); ++logical)
        setFilterText(logical, QString());
}
