"""The plain web pages that Velmora links to, as the local service serves them.

The program builds every link below the service's base address:

  GET pages/faq                     tutorial and frequently asked questions
  GET pages/terms-and-conditions    terms and conditions
  GET pages/privacy-policy          privacy policy
  GET pages/shortcuts               the editor's keys, read from the README's table
  GET pages/add-user                how to add a user to this service
  GET pages/feedback                the feedback form (query: firstname, email,
                                    computer, version, shown back escaped)
  GET pages/password-reset          what to do about a forgotten password
  GET pages/download                where this version comes from

Each answer is a small HTML page (UTF-8); any other name under pages/ is None
(the service answers 404). Python standard library only.
"""

import html
import os
import urllib.parse

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "README.md")
KEY_TABLE_HEADER = "| keys | command | keys | command |"


def shortcut_rows(readme_text):
    """The (keys, command) pairs of the README's key table, in reading order:
    each line's left pair, then its right pair; empty pairs are left out."""
    rows = []
    inside = False
    for line in readme_text.splitlines():
        line = line.strip()
        if line == KEY_TABLE_HEADER:
            inside = True
            continue
        if not inside:
            continue
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if all(set(cell) <= set("-: ") for cell in cells):
            continue
        for keys, command in zip(cells[0::2], cells[1::2]):
            if keys or command:
                rows.append((keys, command))
    return rows


def read_shortcuts():
    try:
        with open(README, encoding="utf-8") as source:
            return shortcut_rows(source.read())
    except OSError:
        return []


def paragraphs(*texts):
    return "".join("<p>%s</p>\n" % text for text in texts)


def faq_body(_query, _latest):
    return (
        "<h2>Getting started</h2>\n<ol>\n"
        "<li>Sign in with your account (the demo account is in the README).</li>\n"
        "<li>Wait for the packages to download; on a fast local service this page may only flash by.</li>\n"
        "<li>Choose <em>Import Video</em> (Ctrl+I) and pick an MP4 or AVI file, or drop one on the page.</li>\n"
        "<li>Drag the sections along the timeline, change their type with Up and Down, "
        "and listen with Space.</li>\n"
        "<li>Export the music as a WAV file or the video with its new sound as an MP4 file "
        "from the <em>Export</em> menu.</li>\n</ol>\n"
        "<h2>Questions</h2>\n<dl>\n"
        "<dt>The video plays but I hear only the music.</dt>\n"
        "<dd>Its own sound could not be read (Velmora said why when you imported it), "
        "or the video has no sound; the music is not affected.</dd>\n"
        "<dt>An export failed.</dt>\n"
        "<dd>The box says what failed and why; a file that was already at that name is kept as it was.</dd>\n"
        "<dt>Where are my projects?</dt>\n"
        "<dd>Wherever you saved them: a project is one <code>.zelq</code> file.</dd>\n"
        "</dl>\n"
    )


def terms_body(_query, _latest):
    return paragraphs(
        "This is Velmora's local demo service. It runs on your own computer, for you alone.",
        "The music packages it serves are generated test material, free to use in your own videos.",
        "The software is provided as it is, without any warranty.",
    )


def privacy_body(_query, _latest):
    return paragraphs(
        "This local service keeps what the program sends it (sign-ins, usage and export reports, "
        "crash logs) in memory, and in a request log only when it was started with one, readable by "
        "its owner only.",
        "Passwords are never recorded. Nothing leaves your computer.",
    )


def shortcuts_body(_query, _latest):
    rows = read_shortcuts()
    if not rows:
        return paragraphs("The key table could not be read from the README.")
    lines = ["<table>", "<tr><th>Keys</th><th>Command</th></tr>"]
    for keys, command in rows:
        lines.append("<tr><td>%s</td><td>%s</td></tr>" % (html.escape(keys), html.escape(command)))
    lines.append("</table>")
    return paragraphs("These keys work on the editor page; the menus hold every command.") + "\n".join(lines) + "\n"


def add_user_body(_query, _latest):
    return paragraphs(
        "The users of this local service are read from its users file when it starts "
        "(<code>--users FILE</code>, as <code>tools/service/demo-users.json</code>). Add an entry "
        "such as this one to its list <code>\"users\"</code>",
    ) + (
        "<pre>{\"mail\": \"someone@example.org\", \"password\": \"a password\", "
        "\"firstName\": \"Someone\", \"lastName\": \"Else\"}</pre>\n"
    ) + paragraphs("and start the service again.")


def feedback_body(query, _latest):
    values = urllib.parse.parse_qs(query, keep_blank_values=True)

    def value(name):
        return html.escape(values.get(name, [""])[0])

    return paragraphs("Thank you for taking the time. Your message goes with these details:") + (
        "<form method=\"get\">\n<dl>\n"
        "<dt>First name</dt><dd><input name=\"firstname\" value=\"%s\"></dd>\n"
        "<dt>E-mail</dt><dd><input name=\"email\" value=\"%s\"></dd>\n"
        "<dt>Computer</dt><dd><input name=\"computer\" value=\"%s\"></dd>\n"
        "<dt>Version</dt><dd><input name=\"version\" value=\"%s\"></dd>\n"
        "<dt>Message</dt><dd><textarea name=\"message\" rows=\"6\" cols=\"60\"></textarea></dd>\n"
        "</dl>\n</form>\n"
    ) % (value("firstname"), value("email"), value("computer"), value("version"))


def password_reset_body(_query, _latest):
    return paragraphs(
        "This local service has no mail to send a new password with. The demo account's password "
        "is in the README; the passwords of other users are in the service's users file.",
    )


def download_body(_query, latest):
    return paragraphs(
        "The latest version this service knows of is <strong>%s</strong>." % html.escape(latest or "unknown"),
        "This Linux build is made from its source: update your copy of the repository and run "
        "<code>scripts/run.sh</code>, which builds the new version and starts it.",
    )


PAGES = {
    "faq": ("Tutorial & FAQ", faq_body),
    "terms-and-conditions": ("Terms & Conditions", terms_body),
    "privacy-policy": ("Privacy Policy", privacy_body),
    "shortcuts": ("Shortcuts", shortcuts_body),
    "add-user": ("Add a User", add_user_body),
    "feedback": ("Share Feedback", feedback_body),
    "password-reset": ("Forgotten password", password_reset_body),
    "download": ("Download Velmora", download_body),
}


def page_html(name, query="", latest_version=""):
    """The page of that name (the path after "pages/") as HTML text, or None."""
    if name not in PAGES:
        return None
    title, body = PAGES[name]
    return (
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>%s</title>\n</head>\n<body>\n<h1>%s</h1>\n%s</body>\n</html>\n"
    ) % (html.escape("Velmora - " + title), html.escape(title), body(query, latest_version))
