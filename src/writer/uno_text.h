// Text of a Writer document as the walk sees it: a text (the body, a header,
// a table cell), its enumeration of paragraphs and tables in document order,
// and the element being visited. Thin value handles over UNO references; a
// failing call throws the office's exception to the caller.
#pragma once

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/XInterface.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ormi {

class UnoTable;
class UnoTextElement;
class UnoTextEnumeration;

// A position or span of text.
struct UnoTextRange {
  css::uno::Reference<css::text::XTextRange> range;
};

// Writes `text` in place of what `cursor` selects; the cursor then selects
// it. A carriage return breaks the paragraph, and a form feed (a page break
// in a Word value) breaks it too, with a page break before the new one.
void WriteWriterText(const css::uno::Reference<css::text::XTextCursor>& cursor,
                     std::u16string_view text);

// A piece of a paragraph as the office enumerates them: plain text, or
// something else that shows text of its own or none (a field, the anchor of
// a note, a frame, a bookmark, a change mark).
struct UnoTextPortion {
  css::uno::Reference<css::text::XTextRange> range;
  std::u16string text;
  bool is_text = false;
};

// A text that holds paragraphs and tables.
class UnoText {
 public:
  explicit UnoText(css::uno::Reference<css::text::XText> text) : text_(std::move(text)) {}
  bool IsValid() const { return text_.is(); }
  UnoTextEnumeration Enumerate() const;
  // The elements from `paragraph` (one of this text's) to the end of the
  // text, in document order; the first one is `paragraph` again.
  UnoTextEnumeration EnumerateFrom(const UnoTextElement& paragraph) const;
  void SetString(std::u16string_view text) const;
  // Sets the text colour of everything in the text at once.
  void SetCharColor(sal_Int32 color) const;
  const css::uno::Reference<css::text::XText>& Get() const { return text_; }

 private:
  css::uno::Reference<css::text::XText> text_;
};

// A paragraph or a text table met by an enumeration. Every call is a round
// trip to the office, so the handle asks once, when it is made, for the text
// range interface that only paragraphs have among the elements of a text.
class UnoTextElement {
 public:
  UnoTextElement() = default;
  explicit UnoTextElement(css::uno::Reference<css::uno::XInterface> element);
  // A paragraph known to be one: no call to the office to tell.
  explicit UnoTextElement(const css::uno::Reference<css::text::XTextRange>& paragraph)
      : element_(paragraph), paragraph_(paragraph) {}

  bool IsValid() const { return element_.is(); }
  // True for a paragraph, false for a table.
  bool IsParagraph() const { return paragraph_.is(); }
  // The same paragraph or table of the document.
  bool SameAs(const UnoTextElement& other) const { return element_ == other.element_; }
  std::u16string GetString() const;
  void SetString(std::u16string_view text) const;
  void SetCharColor(sal_Int32 color) const;
  void SetCharWeight(float weight) const;
  UnoTextRange Start() const;
  UnoTextRange End() const;
  // Removes the element from its text.
  void Dispose() const;
  // The paragraph's pieces, in order; their texts make its text. Reading a
  // text costs the office much more than telling a piece, so without
  // `with_texts` the texts are left empty.
  std::vector<UnoTextPortion> Portions(bool with_texts) const;
  UnoTable AsTable() const;
  const css::uno::Reference<css::uno::XInterface>& Get() const { return element_; }
  const css::uno::Reference<css::text::XTextRange>& Paragraph() const { return paragraph_; }
  void Release() {
    element_.clear();
    paragraph_.clear();
  }

 private:
  css::uno::Reference<css::uno::XInterface> element_;
  css::uno::Reference<css::text::XTextRange> paragraph_;
};

class UnoTextEnumeration {
 public:
  explicit UnoTextEnumeration(css::uno::Reference<css::container::XEnumeration> e)
      : enumeration_(std::move(e)) {}
  bool HasMoreElements() const;
  UnoTextElement NextElement() const;

 private:
  css::uno::Reference<css::container::XEnumeration> enumeration_;
};

}  // namespace ormi
