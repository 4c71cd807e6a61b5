/*
 * Turns a JSON rules document into a tree of nodes, then answers each read or write by walking
 * that tree along the requested path. The walk carries a Context holding the caller's auth, the
 * data views, the time, the location reached and the $ variables bound so far, and the conditions
 * are evaluated against it. A read ends at the first true condition, while a write needs a grant
 * and also passes validation, first on the way down and then through the written value. Problems
 * in the document surface as RulesError while it is loaded, before a rule set exists.
 */
#include "backend/rules/Rules.h"

#include <fstream>
#include <set>
#include <sstream>

#include "backend/db/Validation.h"

namespace tumbra::backend::rules {

using nlohmann::json;

namespace {

ExprPtr ParseCondition(const json& value, const std::string& location, const std::string& name,
                       const std::vector<std::string>& variables) {
    if (value.is_boolean()) {
        // A plain boolean becomes an expression of the default Literal kind, so evaluation has one
        // form to handle.
        auto expr = std::make_unique<Expr>();
        expr->literal = value.get<bool>();
        return expr;
    }
    if (!value.is_string())
        throw RulesError(location + "/" + name + ": expected true, false or an expression");
    try {
        return ParseExpression(value.get<std::string>(), variables);
    } catch (const RuleSyntaxError& error) {
        // The prefix leads to the rule, as in "rules/users/$uid/.write: " followed by the parser's
        // message.
        throw RulesError(location + "/" + name + ": " + error.what());
    }
}

} // namespace

// `variables` works as a stack of the $ names between the root and this node. Conditions may use
// just those names, so a $ key is pushed before its subtree is parsed and popped afterwards, and
// sibling branches never see it.
void RuleSet::ParseNode(const json& object, Node& node, const std::string& location,
                        std::vector<std::string>& variables) {
    if (!object.is_object()) throw RulesError(location + ": expected an object of rules");
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key == ".read")
            node.read = ParseCondition(it.value(), location, key, variables);
        else if (key == ".write")
            node.write = ParseCondition(it.value(), location, key, variables);
        else if (key == ".validate")
            node.validate = ParseCondition(it.value(), location, key, variables);
        else if (key == ".indexOn")
            continue; // queries run on the memory image; no index to declare
        else if (!key.empty() && key[0] == '.')
            throw RulesError(location + ": unknown rule " + key);
        else if (key[0] == '$') {
            // A node has a single wildcard slot. Named children may stand beside it and take
            // precedence in Descend.
            if (node.wildcard) throw RulesError(location + ": two $ variables at one level");
            if (!CheckKey(key.substr(1))) throw RulesError(location + ": bad variable name " + key);
            // Bindings are stored by name, so reusing a name deeper on the same path would
            // overwrite the outer one. Separate branches may share a name.
            for (const std::string& name : variables) {
                if (name == key) throw RulesError(location + ": variable " + key + " used twice on one path");
            }
            node.wildcardName = key;
            node.wildcard = std::make_unique<Node>();
            variables.push_back(key);
            ParseNode(it.value(), *node.wildcard, location + "/" + key, variables);
            variables.pop_back();
        } else {
            if (common::Status valid = CheckKey(key); !valid)
                throw RulesError(location + ": " + valid.Error().message);
            auto child = std::make_unique<Node>();
            ParseNode(it.value(), *child, location + "/" + key, variables);
            node.children[key] = std::move(child);
        }
    }
}

// Members beside "rules" are ignored.
std::shared_ptr<const RuleSet> RuleSet::FromJson(const json& document) {
    if (!document.is_object() || !document.contains("rules"))
        throw RulesError("a rules document is an object with a \"rules\" member");
    auto rules = std::make_shared<RuleSet>();
    std::vector<std::string> variables;
    ParseNode(document["rules"], rules->root_, "rules", variables);
    return rules;
}

std::shared_ptr<const RuleSet> RuleSet::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw RulesError("cannot read rules file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    // Rules files of the hosted database may carry comments.
    json document = json::parse(text.str(), nullptr, false, true);
    // The parse runs with exceptions turned off, so malformed text arrives here as a discarded
    // value.
    if (document.is_discarded()) throw RulesError(file.string() + ": not valid JSON");
    try {
        return FromJson(document);
    } catch (const RulesError& error) {
        throw RulesError(file.string() + ": " + error.what());
    }
}

// The rule node for a key below node: the named child, else the $ variable (bound to the key), else none.
const RuleSet::Node* RuleSet::Descend(const Node& node, const std::string& key, Context& context) {
    auto it = node.children.find(key);
    if (it != node.children.end()) return it->second.get();
    if (!node.wildcard) return nullptr;
    // The binding stays in the context for the conditions of this node and those below it. Adding
    // the key to context.location is left to the caller.
    context.variables[node.wildcardName] = key;
    return node.wildcard.get();
}

// Conditions are tried from the root down to the path itself, so a true .read at users settles a
// read of users/ann/name without looking deeper. A path of two keys has up to three nodes to try.
bool RuleSet::CanRead(const Path& path, const json* auth, const DataView& data, std::int64_t now) const {
    Context context;
    context.auth = auth;
    context.data = &data;
    context.now = now;
    const Node* node = &root_;
    for (size_t depth = 0;; ++depth) {
        if (node->read && EvaluateCondition(*node->read, context)) return true;
        if (depth == path.size()) return false;
        const std::string& key = path[depth];
        node = Descend(*node, key, context);
        // Without a rule node here nothing further down can grant, and the conditions above have
        // already failed.
        if (!node) return false;
        // Pushed after the descent, so that during evaluation the location names the node that
        // holds the condition.
        context.location.push_back(key);
    }
}

// Checks the .validate of this node and then of each node under it that the value reaches. A null
// is a deletion and needs no validation. Keys with neither a named rule nor a wildcard are skipped
// along with their contents.
bool RuleSet::ValidateBelow(const Node& node, Context& context, const json& value) const {
    if (value.is_null()) return true;
    if (node.validate && !EvaluateCondition(*node.validate, context)) return false;
    if (!value.is_object()) return true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const Node* child = nullptr;
        auto named = node.children.find(it.key());
        if (named != node.children.end())
            child = named->second.get();
        else if (node.wildcard)
            child = node.wildcard.get();
        if (!child) continue;
        context.location.push_back(it.key());
        // Without a wildcard the right side is null while child is not, so this is false.
        bool bound = child == node.wildcard.get();
        if (bound) context.variables[node.wildcardName] = it.key();
        bool ok = ValidateBelow(*child, context, it.value());
        // Unbound again so that the next sibling, which may match a named child, does not see this
        // key's variable.
        if (bound) context.variables.erase(node.wildcardName);
        context.location.pop_back();
        if (!ok) return false;
    }
    return true;
}

bool RuleSet::CanWrite(const std::vector<Write>& writes, const json* auth, const DataView& data,
                       const DataView& newData, std::int64_t now) const {
    // Shared by all writes of the request: for users/ann/name and users/ann/age, the .validate at
    // users/ann runs once. Its outcome would be the same both times, since the location and both
    // data views are.
    std::set<Path> validatedAbove;
    for (const Write& write : writes) {
        Context context;
        context.auth = auth;
        context.data = &data;
        context.newData = &newData;
        context.now = now;
        bool granted = false;
        const Node* node = &root_;
        // Walk down to the written node: any .write on the way may grant, and every .validate on
        // the way sees its node change.
        for (size_t depth = 0; node; ++depth) {
            // After a grant the walk still goes on, because the .validate conditions further down
            // have yet to run.
            if (!granted && node->write && EvaluateCondition(*node->write, context)) granted = true;
            // Leaves before the written node's own .validate, which ValidateBelow evaluates
            // together with the nodes beneath it.
            if (depth == write.path.size()) break;
            if (node->validate && validatedAbove.insert(context.location).second &&
                !newData.At(context.location).is_null() && !EvaluateCondition(*node->validate, context))
                return false;
            const std::string& key = write.path[depth];
            // A null node ends the loop. A grant found higher up still holds, and there are no
            // rules left to validate against.
            node = Descend(*node, key, context);
            context.location.push_back(key);
        }
        if (!granted) return false;
        if (node && !ValidateBelow(*node, context, newData.At(write.path))) return false;
    }
    return true;
}

} // namespace tumbra::backend::rules
