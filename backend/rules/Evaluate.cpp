/*
 * Walks a parsed expression tree and decides whether it comes out as true. Evaluator::Eval
 * dispatches on the node kind and returns a Value, which is plain JSON, a position in a data view,
 * a regular expression or a list. Plain, Truth, Number and Text unpack a Value and throw EvalError
 * when it has another type. Nothing in the evaluator recovers from that error, so it ends the
 * whole evaluation, and EvaluateCondition turns it into false.
 */
#include "backend/rules/Evaluate.h"

#include <cmath>
#include <variant>

namespace tumbra::backend::rules {

namespace {

using nlohmann::json;

// Carries no detail, since EvaluateCondition reports every such failure as false.
struct EvalError {};

// A position, not a value: the path may name nothing, and the view is read only when a method such
// as val() or exists() asks.
struct Snapshot {
    const DataView* view;
    Path path;
};

// Value and List contain each other, so List is declared first and held through a pointer.
struct List;

// json holds null, booleans, numbers, texts and objects (auth, or an object's val()).
using Value = std::variant<json, Snapshot, std::shared_ptr<const Regex>, std::shared_ptr<List>>;

struct List {
    std::vector<Value> items;
};

// The reference points into `value`, which has to outlive it. The same goes for Text.
const json& Plain(const Value& value) {
    if (auto* plain = std::get_if<json>(&value)) return *plain;
    throw EvalError{};
}

bool Truth(const Value& value) {
    const json& plain = Plain(value);
    if (!plain.is_boolean()) throw EvalError{};
    return plain.get<bool>();
}

double Number(const Value& value) {
    const json& plain = Plain(value);
    if (!plain.is_number()) throw EvalError{};
    return plain.get<double>();
}

const std::string& Text(const Value& value) {
    const json& plain = Plain(value);
    if (!plain.is_string()) throw EvalError{};
    return plain.get_ref<const std::string&>();
}

// A relative path may go down several levels: child('a/b') adds two segments.
Path ChildPath(const Path& base, const std::string& relative) {
    Path path = base;
    for (std::string& key : protocol::SplitPath(relative))
        path.push_back(std::move(key));
    return path;
}

// Number literals are doubles, and dump() would write 5.0 for 5. Whole numbers below 1e15
// therefore go through an integer and give "5", while 2.5 stays "2.5".
std::string NumberText(double number) {
    if (std::floor(number) == number && std::fabs(number) < 1e15)
        return std::to_string(static_cast<long long>(number));
    return json(number).dump();
}

// Numbers compare as doubles, so an integer from the data equals a literal of the same value.
// Other types that differ are unequal: 1 == '1' is false.
bool Equal(const json& a, const json& b) {
    // Must stand before the object check: comparing a signed-in user's auth object with null has
    // to give an answer, not an error.
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null(); // `auth != null`
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    if (a.is_object() || b.is_object()) throw EvalError{};
    return a == b;
}

class Evaluator {
public:
    explicit Evaluator(const Context& context) : context_(context) {}

    Value Eval(const Expr& expr) {
        switch (expr.kind) {
        case Expr::Kind::Literal:
            return expr.literal;
        case Expr::Kind::Regex:
            return expr.regex;
        case Expr::Kind::List: {
            auto list = std::make_shared<List>();
            for (const auto& item : expr.operands)
                list->items.push_back(Eval(*item));
            return list;
        }
        case Expr::Kind::Variable:
            return Variable(expr.name);
        case Expr::Kind::Not:
            return json(!Truth(Eval(*expr.operands[0])));
        case Expr::Kind::Negate:
            return json(-Number(Eval(*expr.operands[0])));
        case Expr::Kind::Ternary:
            // Only the chosen branch is evaluated, so an error in the other one does no harm.
            return Truth(Eval(*expr.operands[0])) ? Eval(*expr.operands[1]) : Eval(*expr.operands[2]);
        case Expr::Kind::Binary:
            return Binary(expr);
        case Expr::Kind::Member:
            return Member(Eval(*expr.operands[0]), expr.name);
        case Expr::Kind::Call:
            return Call(expr);
        }
        throw EvalError{};
    }

private:
    Value Variable(const std::string& name) {
        // A missing auth becomes JSON null, so a rule can test for it; going on to auth.uid is an
        // error, as null has no members.
        if (name == "auth") return context_.auth ? *context_.auth : json();
        if (name == "now") return json(context_.now);
        if (name == "root") return Snapshot{context_.data, {}};
        if (name == "data") return Snapshot{context_.data, context_.location};
        if (name == "newData") {
            // Without a view of the data after the write, a condition that gets as far as newData
            // fails.
            if (!context_.newData) throw EvalError{};
            return Snapshot{context_.newData, context_.location};
        }
        auto it = context_.variables.find(name);
        if (it == context_.variables.end()) throw EvalError{};
        return json(it->second);
    }

    Value Binary(const Expr& expr) {
        const std::string& op = expr.name;
        // The right side is evaluated only when the left is true, so `auth != null && auth.uid ==
        // $uid` never reads a member of null. An error on the left still fails the whole
        // condition.
        if (op == "&&") return json(Truth(Eval(*expr.operands[0])) && Truth(Eval(*expr.operands[1])));
        if (op == "||") return json(Truth(Eval(*expr.operands[0])) || Truth(Eval(*expr.operands[1])));
        Value left = Eval(*expr.operands[0]);
        Value right = Eval(*expr.operands[1]);
        // Plain throws for a snapshot, so data has to be read with val() before it can be
        // compared.
        if (op == "==") return json(Equal(Plain(left), Plain(right)));
        if (op == "!=") return json(!Equal(Plain(left), Plain(right)));
        if (op == "+") {
            const json& a = Plain(left);
            const json& b = Plain(right);
            if (a.is_number() && b.is_number()) return json(a.get<double>() + b.get<double>());
            // One text is enough to make this a concatenation: 'a' + 1 gives "a1" and 'a' + null
            // gives "anull". An object on either side is an error.
            if (a.is_string() || b.is_string()) {
                auto text = [](const json& v) {
                    if (v.is_string()) return v.get<std::string>();
                    if (v.is_number()) return NumberText(v.get<double>());
                    if (v.is_boolean() || v.is_null()) return v.dump();
                    throw EvalError{};
                };
                return json(text(a) + text(b));
            }
            throw EvalError{};
        }
        if (op == "<" || op == "<=" || op == ">" || op == ">=") {
            const json& a = Plain(left);
            const json& b = Plain(right);
            // Both types are reduced to -1, 0 or 1, so the four operators share one test. Texts
            // compare character by character, which puts "10" before "9".
            int order = 0;
            if (a.is_number() && b.is_number()) {
                double x = a.get<double>(), y = b.get<double>();
                order = x < y ? -1 : (x > y ? 1 : 0);
            } else if (a.is_string() && b.is_string()) {
                int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
                order = c < 0 ? -1 : (c > 0 ? 1 : 0);
            } else {
                throw EvalError{};
            }
            if (op == "<") return json(order < 0);
            if (op == "<=") return json(order <= 0);
            if (op == ">") return json(order > 0);
            return json(order >= 0);
        }
        // The operators left are arithmetic and take numbers only.
        double a = Number(left), b = Number(right);
        if (op == "-") return json(a - b);
        if (op == "*") return json(a * b);
        if (op == "/") {
            // An error instead of the infinity that floating-point division would give, which
            // later comparisons would accept.
            if (b == 0) throw EvalError{};
            return json(a / b);
        }
        if (op == "%") {
            if (b == 0) throw EvalError{};
            // fmod keeps the sign of the left operand: -7 % 3 gives -1.
            return json(std::fmod(a, b));
        }
        throw EvalError{};
    }

    Value Member(const Value& object, const std::string& name) {
        const json& plain = Plain(object);
        // The length is in bytes, so a character outside ASCII counts more than once in UTF-8
        // text.
        if (plain.is_string() && name == "length") return json(plain.get_ref<const std::string&>().size());
        if (!plain.is_object()) throw EvalError{};
        auto it = plain.find(name);
        // An absent member is null and not an error, but a further member of that null is one.
        return it == plain.end() ? json() : *it;
    }

    Value Call(const Expr& expr) {
        // Operand 0 is the receiver and the rest are the arguments. All are evaluated before the
        // method is chosen, and `target` and `args` stay alive for the references that Text
        // returns.
        Value target = Eval(*expr.operands[0]);
        std::vector<Value> args;
        for (size_t i = 1; i < expr.operands.size(); ++i)
            args.push_back(Eval(*expr.operands[i]));
        const std::string& name = expr.name;
        auto argc = [&](size_t n) {
            if (args.size() != n) throw EvalError{};
        };
        if (auto* snapshot = std::get_if<Snapshot>(&target)) {
            if (name == "val") {
                argc(0);
                return snapshot->view->At(snapshot->path);
            }
            if (name == "exists") {
                argc(0);
                return json(!snapshot->view->At(snapshot->path).is_null());
            }
            if (name == "isString" || name == "isNumber" || name == "isBoolean") {
                argc(0);
                json value = snapshot->view->At(snapshot->path);
                if (name == "isString") return json(value.is_string());
                if (name == "isNumber") return json(value.is_number());
                return json(value.is_boolean());
            }
            if (name == "child") {
                argc(1);
                // Only the path grows here; nothing is read, so a child that does not exist still
                // gives a snapshot.
                return Snapshot{snapshot->view, ChildPath(snapshot->path, Text(args[0]))};
            }
            if (name == "parent") {
                argc(0);
                // The root has no parent, and pop_back on an empty path would be undefined.
                if (snapshot->path.empty()) throw EvalError{};
                Path path = snapshot->path;
                path.pop_back();
                return Snapshot{snapshot->view, std::move(path)};
            }
            if (name == "hasChild") {
                argc(1);
                return json(!snapshot->view->At(ChildPath(snapshot->path, Text(args[0]))).is_null());
            }
            if (name == "hasChildren") {
                json value = snapshot->view->At(snapshot->path);
                if (args.empty()) return json(value.is_object());
                argc(1);
                auto* list = std::get_if<std::shared_ptr<List>>(&args[0]);
                if (!list) throw EvalError{};
                for (const Value& item : (*list)->items) {
                    // Each item is looked up as one direct key, unlike hasChild, which splits its
                    // argument at slashes. A value that is no object has none of the keys.
                    if (value.is_object() ? !value.contains(Text(item)) : true) return json(false);
                }
                return json(true);
            }
            if (name == "getPriority") return json();
            throw EvalError{};
        }
        // Any receiver that is not a snapshot must be a text; other types throw here.
        const std::string& text = Text(target);
        if (name == "matches") {
            argc(1);
            auto* regex = std::get_if<std::shared_ptr<const Regex>>(&args[0]);
            if (!regex) throw EvalError{};
            return json((*regex)->Search(text));
        }
        if (name == "contains") {
            argc(1);
            return json(text.find(Text(args[0])) != std::string::npos);
        }
        if (name == "beginsWith") {
            argc(1);
            // Searching backwards from position 0 tries the start only, so a long text is not
            // scanned.
            return json(text.rfind(Text(args[0]), 0) == 0);
        }
        if (name == "endsWith") {
            argc(1);
            const std::string& end = Text(args[0]);
            // The size test must come first, as the subtraction would wrap around for a text
            // shorter than `end`.
            return json(text.size() >= end.size() &&
                        text.compare(text.size() - end.size(), end.size(), end) == 0);
        }
        if (name == "toLowerCase" || name == "toUpperCase") {
            argc(0);
            std::string out = text;
            // Works byte by byte. The cast to unsigned char is needed because tolower and toupper
            // are undefined for negative values.
            for (char& c : out)
                c = static_cast<char>(name == "toLowerCase" ? std::tolower(static_cast<unsigned char>(c))
                                                            : std::toupper(static_cast<unsigned char>(c)));
            return json(out);
        }
        throw EvalError{};
    }

    const Context& context_;
};

} // namespace

bool EvaluateCondition(const Expr& expr, const Context& context) {
    try {
        Value result = Evaluator(context).Eval(expr);
        const json* plain = std::get_if<json>(&result);
        // There is no conversion to boolean: a number, a text or a snapshot as the final result
        // counts as false.
        return plain && plain->is_boolean() && plain->get<bool>();
    } catch (const EvalError&) {
        return false;
    } catch (const json::exception&) {
        return false;
    }
}

} // namespace tumbra::backend::rules
