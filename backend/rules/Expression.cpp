/*
 * Parses the text of a rule condition into a tree of Expr nodes by recursive descent. Advance
 * reads one token at a time into token_ and keeps the one before it in last_; the Parse methods
 * look at token_ and consume it through Accept and Expect. Control runs from ParseTernary through
 * the binary levels to unary, postfix and primary, and back to ParseTernary for parentheses,
 * arguments and list items. Names and regular expressions are checked while parsing, and problems
 * go through Fail, which throws RuleSyntaxError.
 */
#include "backend/rules/Expression.h"

#include <algorithm>
#include <cctype>

namespace tumbra::backend::rules {

namespace {

// End is the default type, so a fresh token means the end of the text, or for last_ the start.
struct Token {
    enum class Type { End, Identifier, Number, String, Regex, Operator } type = Type::End;
    std::string text;
    std::string flags; // for regular expressions
    double number = 0;
    size_t position = 0;
};

// Bounds the parser's recursion. The outermost expression counts as one level, so 63 nested
// parentheses pass and the 64th fails.
constexpr size_t kMaxNesting = 64;

class Parser {
public:
    // Keeps references to both arguments, which must outlive the parser. The first token is read
    // here because every Parse method expects token_ to be filled.
    Parser(const std::string& text, const std::vector<std::string>& variables)
        : text_(text), variables_(variables) {
        Advance();
    }

    ExprPtr ParseAll() {
        ExprPtr expr = ParseTernary();
        // A complete expression followed by more, such as `a b`, is an error and not silently cut
        // short.
        if (token_.type != Token::Type::End) Fail("unexpected '" + token_.text + "'");
        return expr;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // Positions are reported from 1, while token_.position counts from 0.
        throw RuleSyntaxError("at " + std::to_string(token_.position + 1) + ": " + what + " in \"" + text_ +
                              "\"");
    }

    // The type is compared too, so that the text literal ')' is not taken for a closing
    // parenthesis.
    bool Is(const char* op) const { return token_.type == Token::Type::Operator && token_.text == op; }

    bool Accept(const char* op) {
        if (!Is(op)) return false;
        Advance();
        return true;
    }

    void Expect(const char* op) {
        if (!Accept(op)) Fail(std::string("expected '") + op + "'");
    }

    // A "/" starts a regular expression where an operand is expected, and divides elsewhere.
    bool OperandExpected() const {
        // Before the first token last_ is still End, so a text may open with a regular expression.
        // After a name, a number, a text, ")" or "]" an operand is complete and "/" divides: `(a)
        // / 2` is a division, while the slash in `matches(/a/)` opens a pattern.
        if (last_.type == Token::Type::End) return true;
        if (last_.type != Token::Type::Operator) return false;
        return last_.text != ")" && last_.text != "]";
    }

    void Advance() {
        // Must come before token_ is reset, since OperandExpected judges a "/" by the token before
        // it.
        last_ = token_;
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        token_ = Token{};
        token_.position = pos_;
        // Leaves the token as End, and further calls at the end of the text do the same.
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                           text_[pos_] == '_' || text_[pos_] == '$'))
                ++pos_;
            token_.type = Token::Type::Identifier;
            token_.text = text_.substr(start, pos_ - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
            token_.type = Token::Type::Number;
            token_.text = text_.substr(start, pos_ - start);
            try {
                size_t used = 0;
                token_.number = std::stod(token_.text, &used);
                // stod stops at a second dot: for 1.2.3 it uses 3 of 5 characters, and the rest
                // would be lost without this check.
                if (used != token_.text.size()) Fail("bad number");
            } catch (const std::logic_error&) {
                Fail("bad number");
            }
        } else if (c == '\'' || c == '"') {
            token_.type = Token::Type::String;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) Fail("unterminated text");
                char d = text_[pos_++];
                if (d == c) break;
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the text.
                if (d == '\\' && pos_ < text_.size()) d = text_[pos_++];
                token_.text += d;
            }
        } else if (c == '/' && OperandExpected()) {
            token_.type = Token::Type::Regex;
            ++pos_;
            // Inside a character class a slash is an ordinary character: /[/]/ ends at its last
            // slash.
            bool inBracket = false;
            while (true) {
                if (pos_ >= text_.size()) Fail("unterminated regular expression");
                char d = text_[pos_++];
                if (d == '\\' && pos_ < text_.size()) {
                    // The backslash stays in the pattern for Regex to read. Copying both
                    // characters at once also keeps an escaped slash or bracket from being treated
                    // as a delimiter here.
                    token_.text += d;
                    token_.text += text_[pos_++];
                    continue;
                }
                if (d == '[')
                    inBracket = true;
                else if (d == ']')
                    inBracket = false;
                else if (d == '/' && !inBracket)
                    break;
                token_.text += d;
            }
            // Takes every letter that follows; ParsePrimary decides which flags are supported.
            while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])))
                token_.flags += text_[pos_++];
        } else {
            // The first match wins, so longer operators must stand before their own beginnings.
            // With "<" ahead of "<=", `a <= b` would be read as "<" and then a stray "=".
            static const char* kOperators[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||",
                                               "(",   ")",   "[",  "]",  ".",  ",",  "!",  "<",
                                               ">",   "+",   "-",  "*",  "/",  "%",  "?",  ":"};
            for (const char* op : kOperators) {
                if (text_.compare(pos_, std::char_traits<char>::length(op), op) == 0) {
                    token_.type = Token::Type::Operator;
                    token_.text = op;
                    pos_ += token_.text.size();
                    return;
                }
            }
            // A lone "=", "&" or "|" ends up here, as only the doubled forms are operators.
            Fail(std::string("unexpected character '") + c + "'");
        }
    }

    static ExprPtr Make(Expr::Kind kind) {
        auto expr = std::make_unique<Expr>();
        expr->kind = kind;
        return expr;
    }

    static ExprPtr MakeBinary(std::string op, ExprPtr left, ExprPtr right) {
        ExprPtr expr = Make(Expr::Kind::Binary);
        expr->name = std::move(op);
        expr->operands.push_back(std::move(left));
        expr->operands.push_back(std::move(right));
        return expr;
    }

    // Counts a level for as long as it lives, so every return path gives the level back.
    struct Depth {
        explicit Depth(Parser& parser) : parser_(parser) {
            if (++parser_.depth_ > kMaxNesting) parser_.Fail("expression nested too deeply");
        }
        ~Depth() { --parser_.depth_; }
        Parser& parser_;
    };

    ExprPtr ParseTernary() {
        Depth depth(*this);
        // Without a "?" the condition itself is the result and no extra node is made.
        ExprPtr condition = ParseBinary(0);
        if (!Accept("?")) return condition;
        ExprPtr expr = Make(Expr::Kind::Ternary);
        expr->operands.push_back(std::move(condition));
        expr->operands.push_back(ParseTernary());
        Expect(":");
        // Recursing here groups to the right: `a ? b : c ? d : e` reads as `a ? b : (c ? d : e)`.
        expr->operands.push_back(ParseTernary());
        return expr;
    }

    // Binary operators by precedence, loosest first.
    ExprPtr ParseBinary(size_t level) {
        // The index is the level. Each level takes its operands from the next one, so in `1 + 2 *
        // 3` the product is complete before the sum is built.
        static const std::vector<std::vector<const char*>> kLevels = {
            {"||"}, {"&&"}, {"==", "===", "!=", "!=="}, {"<", "<=", ">", ">="}, {"+", "-"}, {"*", "/", "%"}};
        if (level == kLevels.size()) return ParseUnary();
        ExprPtr left = ParseBinary(level + 1);
        while (true) {
            const char* matched = nullptr;
            for (const char* op : kLevels[level]) {
                if (Is(op)) matched = op;
            }
            if (!matched) return left;
            Advance();
            std::string op = matched;
            // The strict forms share a node with the plain ones, as the evaluator knows only "=="
            // and "!=".
            if (op == "===") op = "==";
            if (op == "!==") op = "!=";
            // The tree so far becomes the left operand, which groups equal precedence to the left:
            // 10 - 4 - 3 is (10 - 4) - 3 = 3. The right side starts one level tighter, so it
            // cannot swallow the next operator of this level.
            left = MakeBinary(op, std::move(left), ParseBinary(level + 1));
        }
    }

    ExprPtr ParseUnary() {
        if (Accept("!")) {
            // Signs recurse without passing ParseTernary, so a run such as `!!!!a` has to be
            // counted here.
            Depth depth(*this);
            ExprPtr expr = Make(Expr::Kind::Not);
            expr->operands.push_back(ParseUnary());
            return expr;
        }
        if (Accept("-")) {
            Depth depth(*this);
            ExprPtr expr = Make(Expr::Kind::Negate);
            expr->operands.push_back(ParseUnary());
            return expr;
        }
        // Member access binds tighter than a sign: `!a.b` negates the value of a.b.
        return ParsePostfix();
    }

    ExprPtr ParsePostfix() {
        // Each ".name" wraps what has been read so far, so `data.child('x').val()` becomes a call
        // of val whose operand 0 is the call of child.
        ExprPtr expr = ParsePrimary();
        while (true) {
            if (Accept(".")) {
                if (token_.type != Token::Type::Identifier) Fail("expected a name after '.'");
                std::string name = token_.text;
                Advance();
                if (Accept("(")) {
                    ExprPtr call = Make(Expr::Kind::Call);
                    call->name = name;
                    // The receiver must go in first: the evaluator takes operand 0 as the target
                    // and the rest as arguments.
                    call->operands.push_back(std::move(expr));
                    if (!Accept(")")) {
                        do {
                            call->operands.push_back(ParseTernary());
                        } while (Accept(","));
                        Expect(")");
                    }
                    expr = std::move(call);
                } else {
                    ExprPtr member = Make(Expr::Kind::Member);
                    member->name = name;
                    member->operands.push_back(std::move(expr));
                    expr = std::move(member);
                }
            } else {
                return expr;
            }
        }
    }

    ExprPtr ParsePrimary() {
        // A copy, because Advance overwrites token_ while the text is still needed.
        Token token = token_;
        switch (token.type) {
        case Token::Type::End:
            Fail("unexpected end");
        case Token::Type::Number: {
            Advance();
            ExprPtr expr = Make(Expr::Kind::Literal);
            expr->literal = token.number;
            return expr;
        }
        case Token::Type::String: {
            Advance();
            ExprPtr expr = Make(Expr::Kind::Literal);
            expr->literal = token.text;
            return expr;
        }
        case Token::Type::Regex: {
            Advance();
            ExprPtr expr = Make(Expr::Kind::Regex);
            if (token.flags.find_first_not_of("i") != std::string::npos)
                Fail("unsupported flags " + token.flags);
            try {
                // The pattern is built once and shared by later evaluations; one that Regex
                // rejects with invalid_argument becomes a syntax error of the rule.
                expr->regex = std::make_shared<const Regex>(token.text, token.flags == "i");
            } catch (const std::invalid_argument& error) {
                Fail(error.what());
            }
            return expr;
        }
        case Token::Type::Identifier: {
            Advance();
            ExprPtr expr = Make(Expr::Kind::Literal);
            if (token.text == "true")
                expr->literal = true;
            else if (token.text == "false")
                expr->literal = false;
            else if (token.text == "null")
                expr->literal = nullptr;
            else {
                static const char* kNames[] = {"auth", "now", "root", "data", "newData"};
                // A name must be a path variable passed in by the caller or one of the fixed
                // names. A misspelt one is thus reported when the rule is parsed, not when it is
                // evaluated.
                bool known = std::find(variables_.begin(), variables_.end(), token.text) != variables_.end();
                for (const char* name : kNames)
                    known = known || token.text == name;
                if (!known) Fail("unknown name '" + token.text + "'");
                expr->kind = Expr::Kind::Variable;
                expr->name = token.text;
            }
            return expr;
        }
        case Token::Type::Operator:
            if (Accept("(")) {
                // Parentheses leave no node behind; the shape of the tree already holds the
                // grouping.
                ExprPtr inner = ParseTernary();
                Expect(")");
                return inner;
            }
            if (Accept("[")) {
                ExprPtr list = Make(Expr::Kind::List);
                // An empty list is allowed and gives a node without operands.
                if (!Accept("]")) {
                    do {
                        list->operands.push_back(ParseTernary());
                    } while (Accept(","));
                    Expect("]");
                }
                return list;
            }
            Fail("unexpected '" + token.text + "'");
        }
        Fail("unexpected token");
    }

    const std::string& text_;
    const std::vector<std::string>& variables_;
    size_t pos_ = 0;
    size_t depth_ = 0;
    Token token_;
    Token last_;
};

} // namespace

ExprPtr ParseExpression(const std::string& text, const std::vector<std::string>& pathVariables) {
    // The parser lives only for this call, so its references to the arguments stay valid, and the
    // returned tree belongs to the caller.
    return Parser(text, pathVariables).ParseAll();
}

} // namespace tumbra::backend::rules
