#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/rules/Regex.h"

// The expressions of the rules language: a small JavaScript-like language over `auth`, `now`,
// `root`, `data`, `newData` and the `$` variables of the rule's path.
namespace tumbra::backend::rules {

class RuleSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Expr {
    enum class Kind {
        Literal,  // literal: null, a boolean, a number or a text
        Variable, // name: auth, now, root, data, newData or a $ variable
        Member,   // operands[0].name
        Call,     // operands[0].name(operands[1..])
        Not,      // !operands[0]
        Negate,   // -operands[0]
        Binary,   // operands[0] name operands[1]; name is the operator
        Ternary,  // operands[0] ? operands[1] : operands[2]
        List,     // [operands...]
        Regex,    // /pattern/flags
    };
    Kind kind = Kind::Literal;
    nlohmann::json literal;
    std::string name;
    std::vector<std::unique_ptr<Expr>> operands;
    std::shared_ptr<const Regex> regex;
};

using ExprPtr = std::unique_ptr<Expr>;

// Parses one rule expression; `pathVariables` are the $ names in scope ("$uid"). Throws
// RuleSyntaxError naming the position and the problem.
ExprPtr ParseExpression(const std::string& text, const std::vector<std::string>& pathVariables);

} // namespace tumbra::backend::rules
