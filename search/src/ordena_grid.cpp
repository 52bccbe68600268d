/*
 * Sorts a grid by the column whose title was clicked, by rewriting the ORDER BY of its query and
 * reopening it. OrdenaGrid joins the query's lines, lets ordenaTexto rebuild the text, and puts
 * back the earlier text and parameter values if the opening fails.
 */
#include "korva/search/ordena_grid.h"

#include <algorithm>
#include <vector>

#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/search/predicado.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

// The direction is remembered in the SQL itself: ordenaTexto looks for this exact ending to know
// that the last click sorted ascending.
constexpr const char* kAsc = " ASC /* ORDER ASC */";
constexpr const char* kDesc = " DESC /* ORDER DESC */";

// TEXT from FROM (0-based) to its end, less the final line break.
std::string toEndLessBreak(const std::string& text, std::size_t from) {
    // Covers a text that ends right after the keyword, where substr would throw once from passes
    // the end.
    if (from >= text.size()) return {};
    std::string s = text.substr(from);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
    return s;
}

}  // namespace

std::string ordenaTexto(const std::string& text, const std::string& fieldName) {
    const std::string lower = lowerAscii(text);
    // First occurrences anywhere, as 0-based positions (npos when absent).
    const std::size_t pw = lower.find("where");
    // Positions found in the lower-case copy are used on the original text, so the copy must keep
    // its length.
    const std::size_t po = lower.find("order by");
    std::string head = text, condition, ordering;
    if (pw != std::string::npos && po == std::string::npos) {
        // Skips the 5 letters of "where" and the character after them; the 9 used below does the
        // same for the 8 of "order by".
        condition = toEndLessBreak(text, pw + 6);
        head = text.substr(0, pw);
    } else if (pw == std::string::npos && po != std::string::npos) {
        ordering = toEndLessBreak(text, po + 9);
        head = text.substr(0, po);
    } else if (pw != std::string::npos && po != std::string::npos) {
        if (po > pw + 6) condition = text.substr(pw + 6, po - (pw + 6));
        ordering = toEndLessBreak(text, po + 9);
        head = text.substr(0, pw);
    }
    std::string rebuilt = head;
    if (!condition.empty()) rebuilt += " where " + trimBlanks(condition);
    const std::string quoted = quoteIdentifier(fieldName);
    const bool ascending = text.find(" order by " + quoted + kAsc) != std::string::npos;
    // A caller's text already ordered by exactly this column shows it
    // ascending: the click turns it round, as a second click would.
    const bool alreadyAscending = trimBlanks(ordering) == quoted;
    // A text ending in order by "N" with the ASC tag gets DESC on a click on N; the next click
    // finds no ASC tag and gives ASC again. Another column starts ascending, and the old ordering
    // is dropped.
    rebuilt += " order by " + quoted + (ascending || alreadyAscending ? kDesc : kAsc);
    return rebuilt;
}

void OrdenaGrid(widgets::GridView& grid, widgets::GridColumn& column) {
    widgets::WaitCursor wait;
    widgets::DataSource* source = grid.dataSource();
    dataset::Query* q = source ? source->dataSet() : nullptr;
    if (!q) return;
    const std::vector<std::string> before = q->sql();
    std::string text;
    for (const std::string& line : before) text += line + "\r\n";
    std::vector<std::pair<std::string, korva::Variant>> params;
    // Copies names and values, since the values must be put back by name after each setSql.
    for (std::size_t i = 0; i < q->params().size(); ++i) params.emplace_back(q->params()[i].name, q->params()[i].value);
    auto putParams = [&] {
        for (const auto& [name, value] : params)
            if (dataset::Param* p = q->params().find(name)) p->value = value;
    };
    q->setSql(std::vector<std::string>{ordenaTexto(text, column.fieldName.toStdString())});
    putParams();
    try {
        q->close();
        q->open();
    } catch (const std::exception&) {
        widgets::MessageDlg(QStringLiteral("Erro no filtro!"), widgets::MsgKind::Error, widgets::MsgButton::OK);
        // Brings the grid back to the rows it showed before; Abort then stops the caller, as the
        // message has already been given.
        q->setSql(before);
        putParams();
        q->close();
        q->open();
        throw korva::Abort();
    }
}

}  // namespace korva::search
