/*
 * Turns Oracle's (+) marks into LEFT joins. For each SELECT core the WHERE clause is split at its
 * ANDs; conditions with a mark move to the ON clause of the marked table, and the rest go back
 * into WHERE. FROM is then reordered so that a table stands behind those its ON clause refers to.
 * The walk goes on into subqueries, each handled with its own FROM list. What has no clear
 * equivalent is refused with a TranslationError.
 */
#include "outer_join.h"

#include <algorithm>
#include <set>

#include "korva/sql/oracle_adapter.h"

namespace korva::sql::detail {
namespace {

// Looks at args but not at query: marks inside a subquery belong to that subquery's own FROM list.
bool containsMark(const Expr& e) {
    if (e.outerJoin) return true;
    for (const ExprPtr& a : e.args)
        if (a && containsMark(*a)) return true;
    return false;
}

bool markInsideOr(const Expr& e) {
    if (e.kind == Expr::Kind::Binary && e.text == "OR" && containsMark(e)) return true;
    for (const ExprPtr& a : e.args)
        if (a && markInsideOr(*a)) return true;
    return false;
}

void clearMarks(Expr& e) {
    e.outerJoin = false;
    for (ExprPtr& a : e.args)
        if (a) clearMarks(*a);
}

// Qualifiers of the columns in e (not looking into subqueries), split by
// whether the column carries the mark.
void qualifiers(const Expr& e, std::set<std::string>& marked, std::set<std::string>& plain, bool& unqualifiedMark) {
    if (e.kind == Expr::Kind::Column) {
        // Drops the column and keeps the rest as qualifier: S.T.COL gives S.T, and A.ID gives A.
        if (e.name.size() >= 2) {
            Name q(e.name.begin(), e.name.end() - 1);
            (e.outerJoin ? marked : plain).insert(joinName(q));
        } else if (e.outerJoin) {
            unqualifiedMark = true;
        }
    }
    for (const ExprPtr& a : e.args)
        if (a) qualifiers(*a, marked, plain, unqualifiedMark);
}

// Takes ownership of e and keeps the conditions in their written order. Parentheses are opened
// only around a mark, so (a.x = b.x(+) AND b.y(+) = 1) gives two conditions. Other parentheses
// stay, which keeps an OR inside them together; an OR with a mark loses its parentheses here but
// is refused later by markInsideOr.
void splitConjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (e->kind == Expr::Kind::Binary && e->text == "AND") {
        splitConjuncts(std::move(e->args[0]), out);
        splitConjuncts(std::move(e->args[1]), out);
    } else if (e->kind == Expr::Kind::Paren && containsMark(*e)) {
        splitConjuncts(std::move(e->args[0]), out);
    } else {
        out.push_back(std::move(e));
    }
}

// Builds a tree leaning to the left: p, q, r become (p AND q) AND r. One part comes back
// unchanged, and an empty list gives null.
ExprPtr joinConjuncts(std::vector<ExprPtr> parts) {
    ExprPtr result;
    for (ExprPtr& p : parts) {
        if (!result) {
            result = std::move(p);
            continue;
        }
        auto e = std::make_unique<Expr>(Expr::Kind::Binary);
        e->text = "AND";
        e->args.push_back(std::move(result));
        e->args.push_back(std::move(p));
        result = std::move(e);
    }
    return result;
}

// Does the FROM entry answer to this qualifier (its alias, or without an
// alias its table name, bare or with schema)?
bool answersTo(const TableRef& ref, const std::string& qualifier) {
    // An alias hides the table name, so for ORDERS o the qualifier ORDERS finds nothing.
    if (ref.alias) return ref.alias->text == qualifier;
    if (ref.table.empty()) return false;
    return joinName(ref.table) == qualifier || ref.table.back().text == qualifier;
}

void rewriteCore(SelectCore& core) {
    if (!core.where || !containsMark(*core.where)) return;
    for (const TableRef& ref : core.from)
        if (ref.join != TableRef::Join::Comma)
            throw TranslationError("Unsupported Oracle construct: (+) outer-join mark together with JOIN syntax");

    // From here on core.where is empty until the last line of this function fills it again.
    std::vector<ExprPtr> conjuncts;
    splitConjuncts(std::move(core.where), conjuncts);

    const std::size_t n = core.from.size();
    // Both lists are indexed by a table's position in the original FROM list, not by its place in
    // the new order.
    std::vector<std::vector<ExprPtr>> onConditions(n);
    std::vector<std::set<std::size_t>> dependsOn(n);
    std::vector<ExprPtr> remaining;

    auto findTable = [&](const std::string& qualifier) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < n; ++i) {
            if (answersTo(core.from[i], qualifier)) {
                // Two entries answering to one qualifier leave open which of them should get the
                // LEFT join.
                if (found) throw TranslationError("Ambiguous table " + qualifier + " in (+) outer join");
                found = i;
            }
        }
        return found;
    };

    for (ExprPtr& c : conjuncts) {
        if (!containsMark(*c)) {
            remaining.push_back(std::move(c));
            continue;
        }
        std::set<std::string> marked, plain;
        bool unqualified = false;
        qualifiers(*c, marked, plain, unqualified);
        if (unqualified) throw TranslationError("Unsupported Oracle construct: (+) on a column without table alias");
        if (markInsideOr(*c)) throw TranslationError("Unsupported Oracle construct: (+) outer-join mark inside OR");
        if (marked.size() > 1)
            throw TranslationError("Unsupported Oracle construct: (+) on two tables (" + *marked.begin() + ", " +
                                   *std::next(marked.begin()) + ") in one condition");
        // The checks above leave exactly one marked qualifier. A condition such as b.kind(+) = 1
        // has no plain one and so adds no dependency.
        const std::string& q = *marked.begin();
        const auto target = findTable(q);
        if (!target) throw TranslationError("Outer-joined table " + q + " is not in the FROM list");
        for (const std::string& other : plain) {
            if (other == q) continue;
            // A qualifier unknown to this FROM list, such as one from an enclosing query, puts no
            // limit on the order.
            if (const auto dep = findTable(other)) dependsOn[*target].insert(*dep);
        }
        // The ON clause now carries the meaning of the mark, so the marks must not reach the
        // printer.
        clearMarks(*c);
        onConditions[*target].push_back(std::move(c));
    }

    std::vector<bool> isOuter(n, false);
    for (std::size_t i = 0; i < n; ++i) isOuter[i] = !onConditions[i].empty();

    // Tables without a marked condition come first, in their written order; they are the rows that
    // the LEFT joins extend.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (!isOuter[i]) order.push_back(i);
    if (order.empty())
        throw TranslationError("Unsupported Oracle construct: (+) outer join on every table of the FROM list");

    std::vector<bool> placed(n, false);
    for (std::size_t i : order) placed[i] = true;
    // Places one table per round, the first whose dependencies are all placed, then starts again
    // from the front. For FROM c, b, a with a.id = b.a_id(+) and b.id = c.b_id(+), a is there from
    // the start, the first round places b and the second c. A round that finds tables waiting but
    // none ready means a cycle.
    for (;;) {
        bool progress = false, pending = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i]) continue;
            pending = true;
            const bool ready =
                std::all_of(dependsOn[i].begin(), dependsOn[i].end(), [&](std::size_t d) { return placed[d]; });
            if (ready) {
                order.push_back(i);
                placed[i] = true;
                progress = true;
                break;
            }
        }
        if (!pending) break;
        if (!progress) throw TranslationError("Unsupported Oracle construct: circular (+) outer joins");
    }

    std::vector<TableRef> from;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        TableRef ref = std::move(core.from[i]);
        if (isOuter[i]) {
            ref.join = TableRef::Join::Left;
            ref.on = joinConjuncts(std::move(onConditions[i]));
        } else {
            // CROSS JOIN instead of a comma, because a comma binds more weakly than JOIN: in "a, b
            // LEFT JOIN c ON ..." the condition could not refer to a. The first entry has nothing
            // before it to join.
            ref.join = k == 0 ? TableRef::Join::Comma : TableRef::Join::Cross;
        }
        from.push_back(std::move(ref));
    }
    core.from = std::move(from);
    // Stays null when every condition moved to an ON clause, so that no WHERE is left.
    core.where = remaining.empty() ? nullptr : joinConjuncts(std::move(remaining));
}

void rewriteExpr(Expr& e);

void rewriteQueryImpl(Query& q) {
    for (SelectCore& core : q.cores) {
        // Goes first, so that the walk below also finds subqueries in conditions that have just
        // moved from WHERE to ON.
        rewriteCore(core);
        for (SelectItem& item : core.items)
            if (item.expr) rewriteExpr(*item.expr);
        for (TableRef& ref : core.from) {
            if (ref.subquery) rewriteQueryImpl(*ref.subquery);
            if (ref.on) rewriteExpr(*ref.on);
        }
        if (core.where) rewriteExpr(*core.where);
        for (ExprPtr& g : core.groupBy) rewriteExpr(*g);
        if (core.having) rewriteExpr(*core.having);
    }
    for (OrderItem& o : q.orderBy) rewriteExpr(*o.expr);
}

// Together with rewriteQueryImpl this reaches queries at any depth, such as an EXISTS inside a
// CASE.
void rewriteExpr(Expr& e) {
    if (e.query) rewriteQueryImpl(*e.query);
    for (ExprPtr& a : e.args)
        if (a) rewriteExpr(*a);
}

}  // namespace

void rewriteOuterJoins(Query& query) { rewriteQueryImpl(query); }

void rewriteOuterJoins(Stmt& stmt) {
    if (stmt.query) rewriteQueryImpl(*stmt.query);
    if (stmt.where) {
        // UPDATE and DELETE have no FROM list whose table could take the join. A mark inside a
        // subquery of the condition does not count here and is rewritten just below.
        if (containsMark(*stmt.where))
            throw TranslationError("Unsupported Oracle construct: (+) outer-join mark in " +
                                   std::string(stmt.kind == Stmt::Kind::Update ? "UPDATE" : "DELETE"));
        rewriteExpr(*stmt.where);
    }
    for (ExprPtr& v : stmt.values) rewriteExpr(*v);
    for (Assignment& a : stmt.sets) rewriteExpr(*a.value);
}

}  // namespace korva::sql::detail
