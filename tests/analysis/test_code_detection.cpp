// Code detection on real snippets of every language it names, on prose it must leave alone, and at the
// length limit, counted in code points.

#include "analysis/code_language.h"

#include <QTest>

using namespace vexlo;

class TestCodeDetection : public QObject {
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
};

void TestCodeDetection::labels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label"); // empty: not code

    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Length limit: seven code points are never code, eight may be.
    QTest::newRow("seven characters of JSON") << "[1,2,3]"
                                              << "";
    QTest::newRow("eight characters of JSON") << "[1, 2,3]"
                                              << "json";
    QTest::newRow("seven code points, ten UTF-16 units") << "[\"" + emoji.repeated(3) + "\"]"
                                                         << "";
    QTest::newRow("eight code points with emoji") << "[\"" + emoji.repeated(4) + "\"]"
                                                  << "json";
    QTest::newRow("surrounding white space is not counted") << "  \n[1,2,3]\t "
                                                            << "";

    QTest::newRow("fence with tag") << "```Py\nprint(1)\n```"
                                    << "py";
    QTest::newRow("fence with c++ tag") << "```C++\nint x;\n```"
                                        << "c++";
    QTest::newRow("fence without tag") << "```\n{}\n```"
                                       << "code";
    QTest::newRow("script") << "#!/bin/bash\necho \"$HOME\""
                            << "script";
    QTest::newRow("script, interpreter in any case") << "#!/usr/bin/env Node\nconsole.log(1)"
                                                     << "script";
    QTest::newRow("shebang of another interpreter") << "#!/usr/bin/tclsh\nputs hi"
                                                    << "";
    QTest::newRow("json object") << "{\"name\": \"Vexlo\", \"tags\": [1, 2]}"
                                 << "json";
    QTest::newRow("json array missing bracket") << "[1, 2, 3"
                                                << "";
    QTest::newRow("braces that are not json") << "{name: Vexlo, id: 1}"
                                              << "";

    QTest::newRow("html document") << "<!DOCTYPE html>\n<title>Hi</title>"
                                   << "html";
    QTest::newRow("html element pair") << "<div class=\"card\">\n  Hello\n</div>"
                                       << "html";
    QTest::newRow("html closing tag with space") << "<b>bold</b > text"
                                                 << "html";
    QTest::newRow("html opening tags only") << "<br><br><img src=x>"
                                            << "";
    QTest::newRow("comparison signs in prose") << "a < b and c > d, see <here>"
                                               << "";

    QTest::newRow("css rule") << ".card {\n  color: #fff;\n  margin: 0 auto;\n}"
                              << "css";
    QTest::newRow("css combinators and pseudo-class") << "#main > .item:hover { background: red }"
                                                      << "css";
    QTest::newRow("css property in any case") << "body{BACKGROUND-COLOR:#fff}"
                                              << "css";
    QTest::newRow("css property not in the list") << "body{font-size:12px}"
                                                  << "";
    QTest::newRow("braces without property") << "x { foo: bar }"
                                             << "";

    QTest::newRow("sql select") << "SELECT name FROM users"
                                << "sql";
    QTest::newRow("sql select in lower case") << "select id from orders where id = 1"
                                              << "sql";
    QTest::newRow("prose with select and from") << "Please select the colour from the list"
                                                << "sql";
    QTest::newRow("sql insert") << "INSERT INTO logs VALUES (1, 'x')"
                                << "sql";
    QTest::newRow("sql update") << "update accounts set balance = 0"
                                << "sql";

    QTest::newRow("php") << "<?php echo 'Привет'; ?>"
                         << "php";
    QTest::newRow("cpp include") << "#include <iostream>\nint main() { std::cout << 1; }"
                                 << "cpp";
    QTest::newRow("cpp stream") << "cout << \"total: \" << n"
                                << "cpp";
    QTest::newRow("java") << "public class Main {\n  public static void main(String[] args) {\n"
                             "    System.out.println(\"hi\");\n  }\n}"
                          << "java";
    QTest::newRow("csharp") << "using System;\n\nnamespace Demo.App {\n  class P { }\n}"
                            << "csharp";
    QTest::newRow("csharp console") << "Console.WriteLine(\"Привет\");"
                                    << "csharp";
    QTest::newRow("javascript function") << "function greet(name) {\n  return 'Hi ' + name;\n}"
                                         << "javascript";
    QTest::newRow("javascript arrow") << "const add = async (a, b) => a + b;"
                                      << "javascript";
    QTest::newRow("javascript import") << "import React, { useState } from 'react';"
                                       << "javascript";
    QTest::newRow("typescript") << "interface User {\n  id: number;\n  name: string;\n}"
                                << "typescript";
    QTest::newRow("typescript typed const") << "let names: string[] = []"
                                            << "typescript";
    QTest::newRow("python def") << "def greet(name: str) -> str:\n    return f'Hi {name}'"
                                << "python";
    QTest::newRow("python class") << "class Store(Base):\n    pass"
                                  << "python";
    QTest::newRow("python main guard") << "if __name__ == \"__main__\":\n    main()"
                                       << "python";
    QTest::newRow("kotlin") << "fun main() {\n    println(\"Hi\")\n}"
                            << "kotlin";
    QTest::newRow("kotlin data class") << "data class User(val id: Int)"
                                       << "kotlin";
    QTest::newRow("swift") << "import SwiftUI\n\nstruct ContentView: View {}"
                           << "swift";
    QTest::newRow("swift func") << "func greet(name: String) -> String {\n  return name\n}"
                                << "swift";
    QTest::newRow("go") << "package main\n\nfunc add(a int, b int) int {\n\treturn a + b\n}"
                        << "go";
    QTest::newRow("rust") << "pub fn area(w: u32, h: u32) -> u32 {\n    w * h\n}"
                          << "rust";
    QTest::newRow("rust macro") << "println!(\"{}\", total);"
                                << "rust";
    QTest::newRow("powershell") << "$files = Get-ChildItem -Path C:\\Temp"
                                << "powershell";
    QTest::newRow("shell for") << "for f in *.txt; do\n  echo \"$f\"\ndone"
                               << "shell";
    QTest::newRow("shell if") << "if [ -f ~/.bashrc ]; then\n  . ~/.bashrc\nfi"
                              << "shell";
    QTest::newRow("c family with braces") << "int total = 0;\nfor (i = 0; i < n; i++) { total += i; }"
                                          << "c-family";
    QTest::newRow("c family with return") << "static int twice(int a) {\n  return a * 2;\n}"
                                          << "c-family";
    QTest::newRow("declaration alone") << "int x = 5;"
                                       << "";
    QTest::newRow("python imports and block") << "import os\n\nif os.path.exists('x'):\n    print('yes')"
                                              << "python";
    QTest::newRow("python block without import") << "if ready:\n    go()"
                                                 << "";

    QTest::newRow("russian prose") << "Привет! Как дела? Увидимся завтра в 10:00."
                                   << "";
    QTest::newRow("english prose") << "The meeting is at 10:00, bring your laptop and charger."
                                   << "";
    QTest::newRow("address") << "г. Москва, ул. Тверская, д. 7, кв. 12"
                             << "";
    QTest::newRow("unpaired surrogate does not hide markup") << "<b>x</b> " + QString(QChar(0xD83D)) << "html";
}

void TestCodeDetection::labels()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(detect_code_language(text).value_or(QString()), label);
    QCOMPARE(looks_like_code(text), !label.isEmpty());
}

QTEST_GUILESS_MAIN(TestCodeDetection)
#include "test_code_detection.moc"
