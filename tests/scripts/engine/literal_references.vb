' String literals that look like character references stay exactly as written.
Print("&quot;" & "&#65;")          ' expect: &quot;&#65;
