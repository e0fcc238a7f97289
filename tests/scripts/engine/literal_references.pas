// String literals that look like character references stay exactly as written.
begin
  Print('&quot;');                 // expect: &quot;
  Print('&#65;&#x42;');            // expect: &#65;&#x42;
  Print('<a href="x">&amp;</a>');  // expect: <a href="x">&amp;</a>
  Print('&#38;' + '&');            // expect: &#38;&
end.
