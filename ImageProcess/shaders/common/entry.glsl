
#if defined(ZQ_COLUMNS_OUTPUT)
// The pixels at fragCoord + (m, 0), m = 0 to 3, from the centre of the first of the fragment's columns.
void main() {
    vec4 colors[4];
    mainColumns(colors, vec2(4.0 * floor(gl_FragCoord.x) + 0.5, gl_FragCoord.y));
    zqColumns[0] = colors[0];
    zqColumns[1] = colors[1];
    zqColumns[2] = colors[2];
    zqColumns[3] = colors[3];
}
#elif defined(ZQ_ROWS_OUTPUT)
// The pixels at fragCoord + (0, m), m = 0 to 3, from the centre of the first of the fragment's rows.
void main() {
    vec4 colors[4];
    mainRows(colors, vec2(gl_FragCoord.x, 4.0 * floor(gl_FragCoord.y) + 0.5));
    zqRows[0] = colors[0];
    zqRows[1] = colors[1];
    zqRows[2] = colors[2];
    zqRows[3] = colors[3];
}
#else
void main() {
    mainImage(fragColor, gl_FragCoord.xy);
}
#endif
