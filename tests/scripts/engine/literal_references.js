// String literals that look like character references stay exactly as written.
Print("&quot;x&quot;");            // expect: &quot;x&quot;
Print("&#65;");                    // expect: &#65;
