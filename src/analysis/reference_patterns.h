#pragma once

// The regular expressions that define text classification and code detection, each exactly as the behaviour is
// defined. Most are used as they are (compiled once, with the flags named beside them). Those that backtrack
// badly on hostile input are answered by linear scans instead (see markup_scan.h, signature_scan.h); the tests
// compare every such scan against its pattern here, which is why the slow ones are kept.
//
// Flags: every pattern is compiled with Unicode properties (\w, \d, \s and \b know every script). "ci" means
// case-insensitive, "ml" multi-line, "dotall" dot-all.

namespace vexlo::patterns {

// ---- classification cascade ----
inline constexpr char16_t email[] = uR"re((?<![\w.+-])[\w.+-]+@[\w.-]+\.[A-Za-zА-Яа-яЁё]{2,}(?![\w.-]))re";
inline constexpr char16_t link[] = uR"re((?:https?://|www\.)[^\s<>\"]+)re"; // ci
inline constexpr char16_t phone[] = uR"re((?<!\d)(?:\+?\d[\d\s().-]{5,}\d)(?!\d))re";
inline constexpr char16_t sentence_end[] = uR"re([.!?](?:\s|$))re";

// ---- address or company details, all ci ----
inline constexpr char16_t requisites[]
    = uR"re(\b(инн|кпп|огрн|бик|р/с|к/с|корр(?:еспондентский)?\.?\s*сч[её]т|расч[её]тный\s*сч[её]т|банк)\b)re";
inline constexpr char16_t street[]
    = uR"re((?:^|[\s,])(ул(?:ица)?\.?|проспект|пр-т|переулок|пер\.?|шоссе|набережная|наб\.?|бульвар|бул\.?|площадь|пл\.?)\s+[А-ЯЁA-Z0-9])re";
inline constexpr char16_t building[]
    = uR"re((?:^|[\s,])(дом|д\.?|корпус|корп\.?|к\.|строение|стр\.?|квартира|кв\.?|офис)\s*\d+[А-ЯЁA-Zа-яёa-z/-]*)re";
inline constexpr char16_t city[] = uR"re((?:^|[\s,])(г\.?|город)\s+[А-ЯЁA-Z])re";
inline constexpr char16_t postal_code[] = uR"re((?<!\d)\d{6}(?!\d))re";

// ---- person name ----
inline constexpr char16_t name_label[] = uR"re(^(?:фио|имя|получатель|контакт(?:ное\s+лицо)?)\s*[:—-]\s*)re"; // ci
// The whole text (case-sensitive): two or three words; a word and two initials; two initials and a word.
inline constexpr char16_t person_name[]
    = uR"re(\A(?:(?:[А-ЯЁA-Z][а-яёa-z]+(?:[-'][А-ЯЁA-Z]?[а-яёa-z]+)?)\s+(?:[А-ЯЁA-Z][а-яёa-z]+(?:[-'][А-ЯЁA-Z]?[а-яёa-z]+)?)(?:\s+(?:[А-ЯЁA-Z][а-яёa-z]+(?:[-'][А-ЯЁA-Z]?[а-яёa-z]+)?))?|(?:[А-ЯЁA-Z][а-яёa-z]+(?:[-'][А-ЯЁA-Z]?[а-яёa-z]+)?)\s+[А-ЯЁA-Z]\.\s*[А-ЯЁA-Z]\.|[А-ЯЁA-Z]\.\s*[А-ЯЁA-Z]\.\s+(?:[А-ЯЁA-Z][а-яёa-z]+(?:[-'][А-ЯЁA-Z]?[а-яёa-z]+)?))\z)re";

// ---- code detection ----
inline constexpr char16_t fence[] = uR"re(\A```\s*([\w+#.-]*))re";
inline constexpr char16_t script_interpreter[] = uR"re(\b(?:python|bash|sh|node|ruby|perl)\b)re"; // ci
inline constexpr char16_t html_document[] = uR"re(<!doctype\s+html\b|<html\b)re"; // ci
inline constexpr char16_t html_tag_pair[] = uR"re(<([A-Za-z][\w:-]*)\b[^>]*>[\s\S]*?</\1\s*>)re";
inline constexpr char16_t css_rule[] = // ci, dotall
    uR"re((?:^|[}\s])(?:[#.]?[A-Za-z_][\w-]*(?:\s*[>+~]\s*[.#]?[\w-]+|:[\w-]+)*)\s*\{[^{}]*(?:color|display|position|margin|padding|font|background|border|width|height|grid|flex|animation|transform)\s*:\s*[^{};]+;?[^{}]*\})re";
inline constexpr char16_t sql[] = // ci
    uR"re(\b(?:SELECT\s+[\s\S]+?\s+FROM\s+\w+|INSERT\s+INTO\s+\w+|CREATE\s+TABLE\s+\w+|UPDATE\s+\w+\s+SET\s+\w+|DELETE\s+FROM\s+\w+)\b)re";

// Strong signatures, in the order they are tested; each ci and ml.
inline constexpr char16_t sig_php[] = uR"re(<\?php\b)re";
inline constexpr char16_t sig_cpp[]
    = uR"re((?:^|\n)\s*#\s*include\s*[<\"]|\bstd::(?:cout|cin|vector|string)\b|\b(?:cout|cin)\s*(?:<<|>>))re";
inline constexpr char16_t sig_java[]
    = uR"re(\bpublic\s+(?:static\s+)?(?:final\s+)?class\s+\w+|\bSystem\.(?:out|err)\.print(?:ln)?\s*\(|(?:^|\n)\s*(?:package|import)\s+java[.\w*]*\s*;)re";
inline constexpr char16_t sig_csharp[]
    = uR"re((?:^|\n)\s*using\s+System(?:\.\w+)*\s*;|\bnamespace\s+[A-Za-z_]\w*(?:\.\w+)*\s*\{|\bConsole\.WriteLine\s*\()re";
inline constexpr char16_t sig_javascript[]
    = uR"re(\bfunction\s+[A-Za-z_$]\w*\s*\([^)]*\)\s*\{|\b(?:const|let|var)\s+[A-Za-z_$]\w*\s*=\s*(?:async\s*)?\([^)]*\)\s*=>|(?:^|\n)\s*(?:import|export)\s+.+\s+from\s+['\"])re";
inline constexpr char16_t sig_typescript[]
    = uR"re(\binterface\s+\w+\s*\{|\b(?:type|enum)\s+\w+\s*(?:=|\{)|\b(?:const|let)\s+\w+\s*:\s*(?:string|number|boolean|unknown|\w+\[\]))re";
inline constexpr char16_t sig_python[]
    = uR"re((?:^|\n)\s*(?:async\s+)?def\s+[A-Za-z_]\w*\s*\([^\n]*\)\s*(?:->\s*[^:]+)?\s*:|(?:^|\n)\s*class\s+[A-Za-z_]\w*(?:\([^\n]*\))?\s*:|\bif\s+__name__\s*==\s*['\"]__main__['\"])re";
inline constexpr char16_t sig_kotlin[]
    = uR"re((?:^|\n)\s*(?:suspend\s+)?fun\s+\w+\s*\([^)]*\)\s*(?::\s*[\w<>?]+)?\s*[={]|\b(?:data|sealed)\s+class\s+\w+)re";
inline constexpr char16_t sig_swift[]
    = uR"re((?:^|\n)\s*func\s+\w+\s*\([^)]*\)\s*(?:->\s*[\w<>?]+)?\s*\{|(?:^|\n)\s*import\s+(?:SwiftUI|UIKit|Foundation)\b)re";
inline constexpr char16_t sig_go[] = uR"re((?:^|\n)\s*package\s+\w+\s*(?:\n|$)[\s\S]*?(?:^|\n)\s*func\s+\w+\s*\()re";
inline constexpr char16_t sig_rust[]
    = uR"re((?:^|\n)\s*(?:pub\s+)?fn\s+\w+\s*\([^)]*\)\s*(?:->\s*[^\{]+)?\{|\b(?:println|format|vec)!\s*\()re";
inline constexpr char16_t sig_powershell[]
    = uR"re((?:^|\n)\s*(?:function\s+[\w-]+\s*\{|param\s*\(|\$[A-Za-z_]\w*\s*=\s*(?:Get|Set|New|Remove|Start|Stop)-[A-Za-z]+))re";
inline constexpr char16_t sig_shell[]
    = uR"re((?:^|\n)\s*(?:for\s+\w+\s+in\s+[^\n;]+;?\s*do|if\s+\[\[?[^\n]+\]\]?;?\s*then|function\s+\w+\s*\(\)\s*\{))re";

// C family (case-sensitive, not multi-line).
inline constexpr char16_t c_declaration[]
    = uR"re((?:^|\n)\s*(?:(?:public|private|protected|static|final|virtual|inline|unsigned|signed)\s+)*(?:void|bool|boolean|byte|char|short|int|long|float|double|string|String|auto|var)\s+[A-Za-z_]\w*\s*(?:\([^;\n]*\)\s*\{|=\s*[^\n;]+;|;))re";
inline constexpr char16_t c_flow[] = uR"re(\b(?:if|for|while|switch|catch)\s*\([^)]*\)\s*\{|\breturn\b[^;]*;)re";

// Indented blocks with imports: the import pattern is ml, the block pattern is not.
inline constexpr char16_t python_import[] = uR"re((?:^|\n)\s*(?:from\s+[\w.]+\s+import\s+\w+|import\s+[\w.]+)\s*$)re";
inline constexpr char16_t python_block[] = uR"re((?:^|\n)\s*(?:if|for|while|try|with)\b[^\n]*:\s*\n[ \t]+\S)re";

// ---- code highlighting tokens, ci and dotall, alternatives tried in this order ----
inline constexpr char16_t highlight_tokens[]
    = uR"re((?<comment>//[^\n]*|\#[^\n]*|/\*.*?\*/|<!--.*?-->)|(?<string>'(?:\\.|[^'\\])*'|"(?:\\.|[^"\\])*")|(?<tag></?[A-Za-z][^>]*>)|(?<keyword>\b(?:def|class|function|interface|enum|namespace|public|private|protected|const|let|var|import|from|using|return|yield|await|async|lambda|if|else|elif|for|while|switch|case|try|catch|finally|throw|new|true|false|null|None|SELECT|FROM|WHERE|INSERT|UPDATE|DELETE|CREATE|TABLE)\b)|(?<number>\b\d+(?:\.\d+)?\b))re";

} // namespace vexlo::patterns
